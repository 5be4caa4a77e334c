/*
 * Sends bytes to a CUPS destination as one raw job: it creates the job, opens a raw document,
 * writes the bytes and finishes, cancelling the job when any step after creation fails.
 */
#include "platform/spooler/RawJob.h"

#include "platform/spooler/SchedulerConnection.h"

namespace spooler {

bool printRaw(const std::string& destination, const std::string& utf8Title, std::string_view bytes)
{
    if (destination.empty())
        return false;
    const SchedulerConnection http = connectToScheduler();
    if (!http)
        return false;
    const int job = cupsCreateJob(http.get(), destination.c_str(), utf8Title.c_str(), 0, nullptr);
    if (job <= 0)
        return false;
    if (cupsStartDocument(http.get(), destination.c_str(), job, utf8Title.c_str(), CUPS_FORMAT_RAW, 1) !=
        HTTP_STATUS_CONTINUE) {
        // The job already exists on the scheduler, so it is cancelled rather than left waiting for
        // a document.
        cupsCancelJob2(http.get(), destination.c_str(), job, 0);
        return false;
    }
    const bool written = cupsWriteRequestData(http.get(), bytes.data(), bytes.size()) == HTTP_STATUS_CONTINUE;
    const bool finished = cupsFinishDocument(http.get(), destination.c_str()) == IPP_STATUS_OK;
    if (!(written && finished))
        cupsCancelJob2(http.get(), destination.c_str(), job, 0);
    return written && finished;
}

}  // namespace spooler

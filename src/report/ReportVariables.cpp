/*
 * Keeps one variable table for the whole process, created on first use.
 */
#include "report/ReportVariables.h"

namespace report {

ReportVariables& ReportVariables::global()
{
    static ReportVariables table;
    return table;
}

}  // namespace report

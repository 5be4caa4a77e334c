/*
 * Runs a mosquitto broker as a child process on a port picked once at construction, with its
 * config and an optional password file kept in a temporary folder. start() writes the config,
 * launches the broker and polls until a TCP connect to the port succeeds or the process exits,
 * leaving a reason in error() when it returns false. publish() and subscribeOnce() run the
 * mosquitto_pub and mosquitto_sub clients against the same port. The destructor ends the broker
 * through stop().
 */
#include "MosquittoBroker.h"

#include "support/TestSupport.h"

#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>

namespace {

// Listening on port 0 lets the system pick an unused port; the probe server closes on return,
// which frees the port for the broker.
int freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// True once a connection completes within 200 ms, which start() takes as the broker listening.
bool accepts(int port)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, quint16(port));
    return socket.waitForConnected(200);
}

}  // namespace

MosquittoBroker::MosquittoBroker() : port_(freePort())
{
    // The broker reads its password file after dropping to its own user.
    QFile::setPermissions(dir_.path(), QFile::permissions(dir_.path()) | QFile::ReadOther | QFile::ExeOther);
}

MosquittoBroker::~MosquittoBroker() { stop(); }

bool MosquittoBroker::start(const QString& user, const QString& password)
{
    // The listener binds to the loopback address only.
    QByteArray config = "listener " + QByteArray::number(port_) + " 127.0.0.1\n";
    if (user.isEmpty()) {
        config += "allow_anonymous true\n";
    } else {
        const QString passwords = dir_.filePath(QStringLiteral("passwords"));
        // -c creates the password file and -b takes the password from the arguments instead of a
        // prompt.
        if (QProcess::execute(QStringLiteral("mosquitto_passwd"), {"-c", "-b", passwords, user, password}) != 0) {
            error_ = QStringLiteral("mosquitto_passwd failed");
            return false;
        }
        // Made readable by others for the same reason as the folder in the constructor.
        QFile::setPermissions(passwords, QFile::permissions(passwords) | QFile::ReadOther);
        config += "allow_anonymous false\npassword_file " + passwords.toUtf8() + "\n";
    }
    const QString configPath = dir_.filePath(QStringLiteral("mosquitto.conf"));
    test_support::writeFile(configPath, config);
    // Merged channels, so the readAll() in the failure path returns the broker's stdout and stderr
    // together.
    broker_.setProcessChannelMode(QProcess::MergedChannels);
    broker_.start(QStringLiteral("mosquitto"), {"-c", configPath});
    if (!broker_.waitForStarted(5000)) {
        error_ = QStringLiteral("mosquitto did not start: ") + broker_.errorString();
        return false;
    }
    // Polling also stops when the broker exits; the state check after it then tells a broker that
    // died from one that is listening.
    if (!test_support::waitUntil([&] { return accepts(port_) || broker_.state() == QProcess::NotRunning; },
                                 std::chrono::seconds(10)) ||
        broker_.state() == QProcess::NotRunning) {
        error_ = QStringLiteral("mosquitto is not listening: ") + QString::fromUtf8(broker_.readAll());
        return false;
    }
    return true;
}

void MosquittoBroker::stop() { test_support::stopProcess(broker_); }

bool MosquittoBroker::publish(const QString& topic, const QByteArray& payload) const
{
    QProcess pub;
    // -s makes mosquitto_pub send its standard input as one message, which is why the payload is
    // written and the write channel closed.
    pub.start(QStringLiteral("mosquitto_pub"), {"-h", "127.0.0.1", "-p", QString::number(port_), "-t", topic, "-s"});
    pub.write(payload);
    pub.closeWriteChannel();
    return pub.waitForFinished(10000) && pub.exitCode() == 0;
}

void MosquittoBroker::subscribeOnce(QProcess& sub, const QString& topic) const
{
    sub.start(QStringLiteral("mosquitto_sub"),
              {"-h", "127.0.0.1", "-p", QString::number(port_), "-t", topic, "-C", "1", "-F", "%x"});
    // The caller reads the hex output and waits for the process to end.
    sub.waitForStarted(5000);
}

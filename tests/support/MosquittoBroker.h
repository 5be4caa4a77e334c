#pragma once
// A real mosquitto broker on a free port of 127.0.0.1 for one test, stopped by
// its pid. With a user and password it refuses everyone else (CONNACK 5).

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

class MosquittoBroker {
public:
    MosquittoBroker();
    ~MosquittoBroker();

    // Starts on the port chosen at construction; false with error() on failure.
    bool start(const QString& user = {}, const QString& password = {});
    void stop();
    int port() const { return port_; }
    // The broker's process, for a test that stops and continues it (SIGSTOP, SIGCONT).
    qint64 pid() const { return broker_.processId(); }
    QString error() const { return error_; }

    // mosquitto_pub of one message; true when it was sent.
    bool publish(const QString& topic, const QByteArray& payload) const;
    // Starts mosquitto_sub for one message on topic, printing its payload in hex.
    void subscribeOnce(QProcess& sub, const QString& topic) const;

private:
    QTemporaryDir dir_;
    QProcess broker_;
    int port_ = 0;
    QString error_;
};

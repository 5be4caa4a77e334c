// "连接MQTT" as the page sends it, on the host's MQTT client, with the page's
// scripts recorded.

#include "mqtt/MqttClient.h"
#include "mqtt/MqttCommandRig.h"

#include <gtest/gtest.h>

TEST(MqttCommands, AKeepAliveThatCONNECTCannotCarryBecomesTheDefault)
{
    MqttCommandRig rig;
    const struct {
        const char* given;
        int used;
    } cases[] = {{"300", 300},  {"65535", 65535}, {"0", 0}, {"65536", 60},
                 {"99999", 60}, {"-1", 60},       {"", 60}, {"5s", 60}};
    for (const auto& c : cases) {
        // Nothing listens on port 1: the connect fails quietly.
        rig.command(QStringLiteral("cmd=连接MQTT\r\nHost=127.0.0.1\r\nPort=1\r\nClientID=till-1\r\n"
                                   "keepAliveInterval=%1\r\n")
                        .arg(QString::fromLatin1(c.given)));
        EXPECT_EQ(rig.mqtt.client()->settings().keepAliveSeconds, c.used) << c.given;
    }
}

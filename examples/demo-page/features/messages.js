// Shop messages over MQTT: the till connects to the demo's broker, subscribes
// to the shop's topic on every accepted connection (the host does not restore
// subscriptions after it reconnects), and lists messages as they arrive.
'use strict';

(function () {
  const TOPIC = 'quillmoor/shop';
  const received = [];
  let settings = null;
  let accepted = 0;

  // The host calls these page functions.
  window.MQTT_ConnAck = (text) => {
    demo.log('MQTT: ' + (text || '未知应答'));
    document.getElementById('mqttState').textContent = text || '—';
    if (text === '连接已接受') {
      accepted += 1;
      host.console({ cmd: '订阅MQTT', Topic: TOPIC });
    }
  };
  window.MQTT_SubAck = (id, qos) => demo.log('MQTT 订阅确认 #' + id + ' QoS ' + qos);
  window.MQTT_UnSubAck = (id) => demo.log('MQTT 取消订阅 #' + id);
  window.MQTT_Ping = () => {};
  window.MQTT_Publish = (topic, payload) => {
    const text = payload.replace(/\0$/, '');  // the host's own messages end with a zero byte
    received.push({ topic, text });
    const item = document.createElement('li');
    item.textContent = new Date().toLocaleTimeString() + '  ' + topic + ': ' + text;
    document.getElementById('mqttMessages').prepend(item);
  };

  const panel = demo.addPanel('店铺消息 (MQTT)', `
    <div>状态：<b id="mqttState">未连接</b></div>
    <div><input id="mqttText" value="今日特价：鲜牛奶 9.9"> <button id="mqttSend">发送到 ${TOPIC}</button></div>
    <ol id="mqttMessages"></ol>`, 'mqtt');
  const $ = (id) => panel.querySelector('#' + id);

  function send(text) { host.console({ cmd: '推送MQTT', ClientID: TOPIC, Body: text }); }
  $('mqttSend').onclick = () => send($('mqttText').value);

  async function connect() {
    settings = await (await fetch('/demo/settings.json')).json();
    if (!settings.mqtt) {
      $('mqttState').textContent = '演示服务未配置消息服务器';
      return;
    }
    host.console({ cmd: '连接MQTT', Host: settings.mqtt.host, Port: settings.mqtt.port, ClientID: 'quillmoor-till',
      CleanSession: '1', keepAliveInterval: '60' });
  }
  connect().catch((e) => demo.log('MQTT: ' + e.message));

  demo.check('a shop message sent by the till comes back through the broker', async () => {
    await demo.waitFor(() => settings !== null);
    if (!settings.mqtt) return;  // no broker in this demo
    await demo.waitFor(() => accepted > 0);
    const text = '自检 ' + Date.now() + " it's\nok";
    await new Promise((resolve) => setTimeout(resolve, 300));  // the subscription settles
    send(text);
    await demo.waitFor(() => received.some((m) => m.topic === TOPIC && m.text === text));
  });
})();

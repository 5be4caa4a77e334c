// The till's devices: the customer price display shows the unit price of each
// item entered, then the total, and at payment the cash received and the
// change; the scale is read on request; the cash drawer opens on payment.
// scripts/run gives the demo service the ports (simulated ones on pty pairs
// when no real ports are configured), and the page asks it for them.
'use strict';

(function () {
  const devices = {
    ports: { display: '', scale: '', simulated: false },
    scaleText: '',
    weights: [],
    totalTimer: null,
    send(object) { host.terminal(object); },
    show(type, amount) {
      this.send({ cmd: '写价格显示器', '类型': type, '金额': Number(amount).toFixed(2) });
      panel.querySelector('#devDisplay').textContent = type + ' ' + Number(amount).toFixed(2);
    },
    connect() {
      const display = panel.querySelector('#devDisplayPort').value.trim();
      const scale = panel.querySelector('#devScalePort').value.trim();
      if (display) this.send({ cmd: '连接价格显示器', '串口': display, '波特率': '2400' });
      if (scale) {
        this.send({ cmd: '连接电子秤', '串口': scale, '波特率': '9600', '读超时': '100' });
        // Blocks arrive as the scale sends them; CR and LF come as "#13" and "#10".
        this.send({ '读电子秤': "devicesDemo.received('[val]')" });
      }
      demo.log('设备: 客显 ' + (display || '—') + ', 电子秤 ' + (scale || '—'));
    },
    disconnect() {
      this.send({ cmd: '断开价格显示器' });
      this.send({ cmd: '断开电子秤' });
      demo.log('设备已断开');
    },
    // One reading may come in several blocks, or several in one: join, then split at CR LF.
    received(text) {
      this.scaleText += text;
      let end;
      while ((end = this.scaleText.indexOf('#13#10')) >= 0) {
        const reading = this.scaleText.slice(0, end).trim();
        this.scaleText = this.scaleText.slice(end + 6);
        const weight = parseFloat(reading);
        this.weights.push(weight);
        panel.querySelector('#devWeight').textContent = isNaN(weight) ? reading : weight.toFixed(3) + ' kg';
        demo.log('电子秤: ' + reading);
      }
    },
    readScale() { this.send({ '写电子秤': 'R\r\n' }); },
    openDrawer() {
      this.send({ cmd: '开钱箱' });
      demo.log('钱箱: 已发送开箱指令');
    },
  };
  window.devicesDemo = devices;

  const panel = demo.addPanel('客显、电子秤与钱箱', `
    <div class="display" id="devDisplay" style="font:bold 20px monospace;background:#000;color:#3c3;padding:4px 8px;text-align:right">—</div>
    <div><label>客显串口 <input id="devDisplayPort" placeholder="COM2" style="width:12em"></label></div>
    <div><label>电子秤串口 <input id="devScalePort" placeholder="COM1" style="width:12em"></label></div>
    <div><button id="devConnect">连接</button> <button id="devDisconnect">断开</button></div>
    <div><button id="devRead">读重</button> <b id="devWeight">—</b></div>
    <div><label>实收 <input id="devCash" placeholder="自动" style="width:6em"></label> <button id="devDrawer">开钱箱</button></div>`, 'price-display-scale-and-cash-drawer');
  const $ = (id) => panel.querySelector('#' + id);
  $('devConnect').onclick = () => devices.connect();
  $('devDisconnect').onclick = () => devices.disconnect();
  $('devRead').onclick = () => devices.readScale();
  $('devDrawer').onclick = () => devices.openDrawer();

  // Item entry shows its unit price, and the total a moment later.
  const addItem = till.add.bind(till);
  till.add = (code) => {
    const added = addItem(code);
    if (added) {
      devices.show('单价', till.goods.find((g) => g.code === code).price);
      clearTimeout(devices.totalTimer);
      devices.totalTimer = setTimeout(() => devices.show('总计', till.total()), 1500);
    }
    return added;
  };

  // Payment (before the basket is cleared): total, cash received, change, and the drawer.
  document.getElementById('pay').addEventListener('click', () => {
    const total = till.total();
    if (total <= 0) return;
    const typed = parseFloat($('devCash').value);
    const cash = isNaN(typed) ? Math.ceil(total / 10) * 10 : typed;
    clearTimeout(devices.totalTimer);
    devices.show('收款', cash);
    setTimeout(() => devices.show('找零', cash - total), 1500);
    devices.openDrawer();
  }, true);

  const portsKnown = fetch('/devices.json').then((r) => r.json()).then((ports) => {
    devices.ports = ports;
    $('devDisplayPort').value = ports.display || '';
    $('devScalePort').value = ports.scale || '';
    if (ports.display || ports.scale) devices.connect();
  }).catch((e) => demo.log('设备端口不可用: ' + e.message));

  // A device the run has no port for is not checked (the log says so).
  async function configured(which) {
    await portsKnown;
    if (!devices.ports[which]) demo.log('自检: 未配置' + (which === 'scale' ? '电子秤' : '客显') + '串口，跳过');
    return !!devices.ports[which];
  }

  demo.check('a weight read from the scale reaches the page', async () => {
    if (!(await configured('scale'))) return;
    const before = devices.weights.length;
    devices.readScale();
    await demo.waitFor(() => devices.weights.length > before, 5000);
    const weight = devices.weights[devices.weights.length - 1];
    if (!(weight > 0)) throw new Error('weight ' + weight);
  });

  demo.check('the display shows a sale without a box or a stall', async () => {
    if (!(await configured('display'))) return;
    devices.show('单价', 12.8);
    devices.show('总计', 21.3);
    devices.show('收款', 50);
    devices.show('找零', 28.7);
    // The host runs commands in order: an answer after the writes means they went through.
    const read = { done: false };
    window.devicesDemoDone = () => { read.done = true; };
    devices.send({ '获取终端号': 'devicesDemoDone()' });
    await demo.waitFor(() => read.done, 5000);
  });
})();

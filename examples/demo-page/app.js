// The demo till: a small shop page that uses the host's commands. Each host
// feature adds a panel from features/*.js and may add self-checks.
'use strict';

const CRLF = '\r\n';
const TERMINAL_CHUNK = 1024;

const host = {
  version: null,
  startArgs: null,
  _next: 0,
  _waiting: {},

  // A console command: key=value lines, each ended by CR LF. Key order matters
  // to the host's reader, so pass keys in the order they should appear.
  console(keys) {
    let text = '';
    for (const [key, value] of Object.entries(keys)) text += key + '=' + value + CRLF;
    console.log(text);
  },

  // A terminal command: one JSON object through an alert dialog; long ones
  // travel as "cmd_begin", pieces, "cmd_end".
  terminal(object) {
    const text = 'cmd_body=' + JSON.stringify(object);
    if (text.length <= TERMINAL_CHUNK) {
      alert(text);
      return;
    }
    alert('cmd_begin');
    for (let i = 0; i < text.length; i += TERMINAL_CHUNK) alert('cmd_list=' + text.substring(i, i + TERMINAL_CHUNK));
    alert('cmd_end');
  },

  // A console command whose answer comes back through a callback; resolves with it.
  call(cmd, keys = {}, timeoutMs = 15000) {
    const id = 'a' + (++this._next);
    return new Promise((resolve, reject) => {
      const timer = setTimeout(() => { delete this._waiting[id]; reject(new Error(cmd + ': no answer')); }, timeoutMs);
      this._waiting[id] = (value) => { clearTimeout(timer); resolve(value); };
      this.console({ cmd, ...keys, variable: 'qv_' + id, return: `host._answer("${id}",[val])` });
    });
  },

  _answer(id, value) {
    const done = this._waiting[id];
    delete this._waiting[id];
    if (done) done(value);
  },
};

const demo = {
  selfChecks: [],
  payHooks: [],  // features add what happens with a paid sale (receipt, drawer, display)
  log(text) {
    const item = document.createElement('li');
    item.textContent = new Date().toLocaleTimeString() + '  ' + text;
    const list = document.getElementById('log');
    list.prepend(item);
  },
  // A card in the host area; returns its element. `guideSection` is the anchor of
  // the panel's family in docs/page-guide.md, which the demo service serves at
  // /docs/page-guide; the card's "说明" link opens it in a window of its own.
  addPanel(title, html, guideSection) {
    const panel = document.createElement('section');
    panel.className = 'card panel';
    panel.innerHTML = '<h2></h2>' + html;
    panel.querySelector('h2').textContent = title;
    if (guideSection) {
      const link = document.createElement('a');
      link.className = 'guide';
      link.href = '/docs/page-guide#' + guideSection;
      link.target = '_blank';
      link.textContent = '说明';
      panel.querySelector('h2').append(' ', link);
    }
    document.getElementById('panels').append(panel);
    return panel;
  },
  // A self-check: an async function that throws when the host misbehaves.
  check(name, run) { this.selfChecks.push({ name, run }); },
  waitFor(predicate, timeoutMs = 10000) {
    return new Promise((resolve, reject) => {
      const started = Date.now();
      const tick = () => {
        if (predicate()) return resolve();
        if (Date.now() - started > timeoutMs) return reject(new Error('timed out'));
        setTimeout(tick, 50);
      };
      tick();
    });
  },
};

// ---- the till itself ----
const till = {
  goods: [
    { code: '6901234567892', name: '矿泉水 550ml', price: 2.0 },
    { code: '6902345678901', name: '全麦面包', price: 8.5 },
    { code: '6903456789012', name: '鲜牛奶 1L', price: 12.8 },
    { code: '6904567890123', name: '苹果 (斤)', price: 6.9 },
    { code: '6905678901234', name: '咖啡豆 250g', price: 49.0 },
    { code: '6906789012345', name: '纸巾 10包', price: 15.9 },
  ],
  lines: [],
  add(code) {
    const item = this.goods.find((g) => g.code === code);
    if (!item) return false;
    const line = this.lines.find((l) => l.code === code);
    if (line) line.qty += 1; else this.lines.push({ ...item, qty: 1 });
    this.render();
    return true;
  },
  total() { return this.lines.reduce((sum, l) => sum + l.qty * l.price, 0); },
  clear() { this.lines = []; this.render(); },
  render() {
    document.getElementById('lines').innerHTML = this.lines.map((l) =>
      `<tr><td>${l.name}</td><td>${l.qty}</td><td>${l.price.toFixed(2)}</td><td>${(l.qty * l.price).toFixed(2)}</td></tr>`).join('');
    document.getElementById('total').textContent = this.total().toFixed(2);
  },
};

function renderGoods() {
  const box = document.getElementById('goods');
  for (const g of till.goods) {
    const b = document.createElement('button');
    b.innerHTML = `<b>${g.name}</b><span>￥${g.price.toFixed(2)}</span>`;
    b.onclick = () => till.add(g.code);
    box.append(b);
  }
  document.getElementById('clear').onclick = () => till.clear();
  document.getElementById('pay').onclick = () => {
    const sale = { lines: till.lines.map((l) => ({ ...l })), total: till.total() };
    demo.log('收款 ￥' + sale.total.toFixed(2));
    for (const hook of demo.payHooks) {
      try { hook(sale); } catch (e) { demo.log('收款: ' + e.message); }
    }
    till.clear();
  };
  setInterval(() => { document.getElementById('clock').textContent = new Date().toLocaleTimeString(); }, 1000);
}

// ---- events the host reports ----
function pos_run(version, args) {
  host.version = version;
  host.startArgs = args;
  document.getElementById('version').textContent = '主机 ' + version;
  demo.log('启动请求: 版本 ' + version + ', 程序 ' + args.p0 + (args.p1 ? ', 参数 ' + [args.p1, args.p2, args.p3, args.p4].join(' ') : ''));
}
const hostEvents = { closes: [], resizes: [] };
// The host puts the value into a variable and calls these with it.
function onHostClose(closeAction) {
  hostEvents.closes.push(closeAction);
  demo.log('关闭请求, CloseAction="' + closeAction + '"');
}
function onHostResize(windowHandle) {
  hostEvents.resizes.push(windowHandle);
  demo.log('窗口尺寸改变, 句柄 ' + windowHandle);
}
function ON_Tray_Show_Event() { demo.log('托盘菜单: 显示'); host.console({ cmd: '显示窗口' }); }
function ON_Tray_Exit_Event() { demo.log('托盘菜单: 退出'); host.console({ cmd: 'APP_Terminate' }); }

function initialiseHost(extra = {}) {
  host.console({ cmd: '初始化', '标题': 'Quillmoor 收银台', CloseAction: 'caFree', CloseEvent: 'onHostClose([val])',
    ResizeEvent: 'onHostResize([val])', TrayIconText: '收', TrayIconHint: 'Quillmoor 收银台', IconVisible: '1', ...extra });
}

function windowPanel() {
  const panel = demo.addPanel('窗口', `
    <label><input type="checkbox" id="keepOpen" style="width:auto"> 拒绝关闭 (caNone)</label>
    <div><button id="grow">1024×700</button> <button id="shrink">800×600</button></div>`, 'window-and-system');
  panel.querySelector('#keepOpen').onchange = (e) => initialiseHost({ CloseAction: e.target.checked ? 'caNone' : 'caFree' });
  panel.querySelector('#grow').onclick = () => host.console({ cmd: '初始化', Width: 1024, Height: 700 });
  panel.querySelector('#shrink').onclick = () => host.console({ cmd: '初始化', Width: 800, Height: 600 });
}

demo.check('start request answered with the host version', async () => {
  await demo.waitFor(() => host.version !== null);
  if (host.version !== '20230605') throw new Error('version ' + host.version);
  if (!host.startArgs.p0) throw new Error('no executable path');
});
demo.check('resize reports the same window handle each time', async () => {
  const before = hostEvents.resizes.length;
  host.console({ cmd: '初始化', Width: 1000, Height: 700 });
  await demo.waitFor(() => hostEvents.resizes.length > before);
  host.console({ cmd: '初始化', Width: 1100, Height: 760 });
  await demo.waitFor(() => hostEvents.resizes.length > before + 1);
  const [a, b] = hostEvents.resizes.slice(-2);
  if (!/^\d+$/.test(a) || a !== b) throw new Error('handles ' + a + ', ' + b);
});

async function loadFeatures() {
  try {
    const names = await (await fetch('features/index.json')).json();
    for (const name of names) {
      await new Promise((resolve) => {
        const s = document.createElement('script');
        s.src = 'features/' + name;
        s.onload = s.onerror = resolve;
        document.head.append(s);
      });
    }
  } catch (e) {
    demo.log('功能列表不可用: ' + e.message);
  }
}

async function runSelfChecks() {
  const results = [];
  for (const c of demo.selfChecks) {
    try {
      await c.run();
      results.push({ name: c.name, ok: true });
    } catch (e) {
      results.push({ name: c.name, ok: false, detail: String(e.message || e) });
    }
  }
  const passed = results.every((r) => r.ok);
  const footer = document.getElementById('selfcheck');
  footer.className = passed ? 'pass' : 'fail';
  footer.textContent = (passed ? '自检通过 ' : '自检失败 ') + results.filter((r) => r.ok).length + '/' + results.length +
    results.filter((r) => !r.ok).map((r) => ' · ' + r.name + ': ' + r.detail).join('');
  try {
    await fetch('/selfcheck', { method: 'POST', body: JSON.stringify({ passed, results }) });
  } catch (e) { /* opened without the demo service */ }
}

window.addEventListener('load', async () => {
  renderGoods();
  till.render();
  windowPanel();
  initialiseHost();
  console.log('pos_run://start');
  await loadFeatures();
  await runSelfChecks();
});

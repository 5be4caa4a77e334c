// Terminal commands (JSON objects, sent by host.terminal of app.js): the
// native input panel at the bottom of the window driven by a
// keypad and the function keys, a copied receipt, and the terminal number in
// the header.
'use strict';

(function () {
  const terminal = {
    number: '',
    boxText: '',
    changes: [],
    waiting: {},
    next: 0,
    // A callback template that resolves a promise with the value the host puts in "[val]".
    expect(timeoutMs = 10000) {
      const id = 't' + (++this.next);
      const promise = new Promise((resolve, reject) => {
        const timer = setTimeout(() => { delete this.waiting[id]; reject(new Error('no callback')); }, timeoutMs);
        this.waiting[id] = (value) => { clearTimeout(timer); resolve(value); };
      });
      return { template: `terminalDemo.answer("${id}","[val]")`, promise };
    },
    answer(id, value) {
      const done = this.waiting[id];
      delete this.waiting[id];
      if (done) done(value);
    },
    // The text box's content arrives escaped for a string literal, so quotes are safe.
    changed(text) { this.boxText = text; this.changes.push(text); },
    enter(code) {
      const code_ = code.trim();
      if (!code_) return;
      const item = till.goods.find((g) => g.code === code_);
      if (till.add(code_)) {
        demo.log('条码 ' + code_ + ' → ' + item.name);
        showPanel('已添加 ' + item.name + '，继续扫码');  // the box is emptied for the next code
      } else {
        demo.log('未知条码 ' + code_);
        showPanel('未知条码 ' + code_, code_);
      }
    },
    addLast() {
      const last = till.lines[till.lines.length - 1];
      if (last) till.add(last.code);
    },
    receipt() {
      const lines = till.lines.map((l) => `${l.name}  ${l.qty} × ${l.price.toFixed(2)} = ${(l.qty * l.price).toFixed(2)}`);
      return ['Quillmoor 收银台  终端 ' + (this.number || '—'), new Date().toLocaleString(), ...lines,
        '合计 ￥' + till.total().toFixed(2)].join('\r\n');
    },
  };
  window.terminalDemo = terminal;

  function showPanel(hint, text) {
    const command = { cmd: '显示面板', '文本框回车': 'terminalDemo.enter("[val]")', '文本改变': 'terminalDemo.changed("[val]")',
      '提示': hint || '扫码或输入条码后回车 · F2 加入 · F4 清空 · + 再来一件 · Esc 收起' };
    if (text) command['文本框赋值'] = text;
    host.terminal(command);
  }

  function bindKeys() {
    host.terminal({
      cmd: '设置热键',
      K_F1: 'terminalDemo.help()',
      K_F2: 'terminalDemo.enter("[val]")',
      K_F4: 'till.clear()',
      K_F8: 'document.getElementById("pay").click()',
      K_F9: 'terminalDemo.showPanel()',
      K_ESC: 'terminalDemo.hidePanel()',
      K_107: 'terminalDemo.addLast()',
    });
  }
  terminal.help = () => demo.log('F1 帮助 · F2 按条码加入 · F4 清空 · F8 收款 · F9 显示输入框 · Esc 收起 · 小键盘 + 再来一件');
  terminal.showPanel = () => showPanel();
  terminal.hidePanel = () => host.terminal({ cmd: '隐藏面板', '文本框赋值': terminal.boxText });

  async function showTerminalNumber() {
    const read = terminal.expect();
    host.terminal({ '获取终端号': read.template });
    terminal.number = await read.promise;
    document.getElementById('terminal').textContent = '终端 ' + (terminal.number || '—');
  }

  const panel = demo.addPanel('终端与输入面板', `
    <div class="keypad" style="display:grid;grid-template-columns:repeat(3,3em);gap:4px">
      ${['7', '8', '9', '4', '5', '6', '1', '2', '3', '清', '0', '↵'].map((k) => `<button data-key="${k}">${k}</button>`).join('')}
    </div>
    <div><button id="termShow">显示输入框 (F9)</button> <button id="termHide">收起 (Esc)</button></div>
    <div><input id="termNumber" value="01" style="width:5em"> <button id="termSetNumber">设置终端号</button></div>
    <div><button id="termCopy">复制小票</button></div>`, 'hotkeys-and-the-input-panel');
  const $ = (id) => panel.querySelector('#' + id);

  // The keypad types into the host's text box; "↵" acts like Enter there.
  panel.querySelectorAll('[data-key]').forEach((button) => {
    button.onclick = () => {
      const key = button.dataset.key;
      if (key === '↵') return terminal.enter(terminal.boxText);
      const text = key === '清' ? '' : terminal.boxText + key;
      showPanel(null, text);
      terminal.boxText = text;
    };
  });
  $('termShow').onclick = () => showPanel();
  $('termHide').onclick = () => terminal.hidePanel();
  $('termSetNumber').onclick = async () => {
    host.terminal({ '设置终端号': $('termNumber').value });
    await showTerminalNumber();
    demo.log('终端号 ' + terminal.number);
  };
  $('termCopy').onclick = async () => {
    const copied = terminal.expect();
    host.terminal({ cmd: '复制', '内容': terminal.receipt(), '事件_复制回调': copied.template.replace('[val]', 'ok') });
    await copied.promise;
    demo.log('小票已复制到剪贴板');
  };

  bindKeys();
  showPanel();
  showTerminalNumber().catch((e) => demo.log('终端号: ' + e.message));

  demo.check('the terminal number is stored and read back', async () => {
    const before = terminal.number;
    host.terminal({ '设置终端号': 'T-check' });
    const read = terminal.expect();
    host.terminal({ '获取终端号': read.template });
    const value = await read.promise;
    host.terminal({ '设置终端号': before || '01' });
    await showTerminalNumber();
    if (value !== 'T-check') throw new Error('read back ' + JSON.stringify(value));
  });

  demo.check('a chunked command runs once per cmd_end', async () => {
    const read = terminal.expect();
    host.terminal({ '提示': 'x'.repeat(20000), '获取终端号': read.template });
    await read.promise;
  });

  demo.check('pos.ini keys written and read back through 写ini / 读ini', async () => {
    const stamp = 'check-' + Date.now();
    host.terminal({ cmd: '写ini', '节点': '演示', '键': '自检', '值': stamp });
    const read = terminal.expect();
    host.terminal({ cmd: '读ini', '节点': '演示', '键': '自检', '值': read.template });
    const value = await read.promise;
    if (value !== stamp) throw new Error('read back ' + JSON.stringify(value));
  });

  demo.check('the text box reports a new text, quotes and all, to the change script', async () => {
    showPanel();
    const text = '69"01\'23\\';
    host.terminal({ '文本框赋值': text });
    await demo.waitFor(() => terminal.changes.includes(text));
    showPanel();
  });

  demo.check('copy runs its callback', async () => {
    const copied = terminal.expect();
    host.terminal({ cmd: '复制', '内容': terminal.receipt(), '事件_复制回调': copied.template.replace('[val]', 'ok') });
    if ((await copied.promise) !== 'ok') throw new Error('callback');
  });
})();

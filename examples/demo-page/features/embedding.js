// Embedded programs and window messages: a desktop program (the calculator,
// the clock or a terminal, whichever is installed) inside the browser area,
// placed, spread over the area and closed; and a registered window message
// broadcast to every window of the display. The demo runs one till, so the
// message it hears back is its own broadcast; a second till on the same
// display that registers the same name hears it too.
'use strict';

(function () {
  const panel = demo.addPanel('嵌入程序与窗口消息', `
    <div><input id="embedPath" placeholder="程序路径"> <button id="embedCreate">嵌入</button>
      <button id="embedMove">移到 20,20</button> <button id="embedMax">铺满</button>
      <button id="embedClose">关闭</button></div>
    <div><input id="msgName" value="Quillmoor.Till.Ping"> <button id="msgRegister">注册消息</button>
      <button id="msgSend">广播</button></div>
    <pre id="embedAnswer" style="white-space:pre-wrap"></pre>`, 'embedded-programs-and-window-messages');
  const $ = (id) => panel.querySelector('#' + id);
  const show = (label, value) => {
    $('embedAnswer').textContent = label + ': ' + value;
    demo.log(label + ' → ' + value);
  };

  // The host calls this with the message's identifier whenever the main window receives it.
  const heard = [];
  window.onTillWindowMessage = function (id) {
    heard.push(id);
    demo.log('窗口消息 ' + id);
  };

  // The first of the desktop programs the till can find ("cmd" answers with the line end escaped).
  async function findProgram() {
    const out = await host.call('cmd', {
      command_line: 'sh -c "command -v xcalc || command -v xclock || command -v xterm"',
    });
    return out === '-1' ? '' : out.replace(/(\\r\\n)+$/, '');
  }
  findProgram().then((program) => { if (!$('embedPath').value) $('embedPath').value = program; });

  let messageId = '0';
  $('embedCreate').onclick = async () => show('AppIn_Create', await host.call('AppIn_Create', { AppPath: $('embedPath').value }));
  $('embedMove').onclick = () => host.console({ cmd: 'AppIn_WinSize_Set', x: 20, y: 20, cx: 0, cy: 0 });
  $('embedMax').onclick = () => host.console({ cmd: 'AppIn_WinMax_Set' });
  $('embedClose').onclick = () => host.console({ cmd: 'AppIn_Close' });
  $('msgRegister').onclick = async () => {
    messageId = await host.call('RegisterWindowMessage', { mes_id: $('msgName').value, WndProc: 'onTillWindowMessage([val])' });
    show('RegisterWindowMessage', messageId);
  };
  $('msgSend').onclick = () => host.console({ cmd: 'SendWindowMessage', mes_id: messageId });

  demo.check('a registered window message reaches this till\'s own page', async () => {
    const id = await host.call('RegisterWindowMessage', { mes_id: 'Quillmoor.Demo.SelfCheck', WndProc: 'onTillWindowMessage([val])' });
    if (!/^[1-9]\d*$/.test(id)) throw new Error('identifier ' + JSON.stringify(id));
    const again = await host.call('GetWindowMessageId');
    if (again !== id) throw new Error('GetWindowMessageId gave ' + again);
    const before = heard.length;
    host.console({ cmd: 'SendWindowMessage', mes_id: id });
    await demo.waitFor(() => heard.length > before);
    if (heard[heard.length - 1] !== id) throw new Error('heard ' + heard[heard.length - 1]);
  });

  demo.check('a desktop program is embedded, placed and closed', async () => {
    const program = await findProgram();
    if (!program) throw new Error('no xcalc, xclock or xterm installed');
    const handle = await host.call('AppIn_Create', { AppPath: program });
    if (!/^[1-9]\d*$/.test(handle)) throw new Error('AppIn_Create gave ' + handle);
    try {
      const second = await host.call('AppIn_Create', { AppPath: program });
      if (second !== '-1') throw new Error('a second AppIn_Create gave ' + second);
      host.console({ cmd: 'AppIn_WinSize_Set', x: 20, y: 20, cx: 0, cy: 0 });
      host.console({ cmd: 'AppIn_WinMax_Set' });
      const found = await host.call('AppIn_Hand_Get');
      if (found !== handle) throw new Error('AppIn_Hand_Get gave ' + found + ', not ' + handle);
    } finally {
      host.console({ cmd: 'AppIn_Close' });
    }
    const afterClose = await host.call('AppIn_Create', { AppPath: '' });
    if (afterClose !== '0') throw new Error('after AppIn_Close an empty AppIn_Create gave ' + afterClose);
  });
})();

// System commands: a command line with its output, a file written and read
// back, a registry value written and read back.
'use strict';

(function () {
  // "cmd" answers the output escaped: line ends arrive as the four characters \r\n.
  const unescapeOutput = (text) => text.replace(/\\r\\n/g, '\n').replace(/\\"/g, '"').replace(/\\\\/g, '\\');

  const panel = demo.addPanel('系统命令', `
    <div><input id="sysCommand" value="uname -a"> <button id="sysRun">运行</button></div>
    <pre id="sysOutput" style="white-space:pre-wrap;max-height:10em;overflow:auto"></pre>
    <div><input id="sysFile" value="/tmp/quillmoor-便签.txt"> <input id="sysContent" value="第一行#13#10第二行">
      <button id="sysWrite">写入文件</button> <button id="sysRead">读取文件</button></div>
    <div><input id="sysRegName" value="lastTill"> <input id="sysRegValue" value="收银台 1">
      <button id="sysRegWrite">写注册表</button> <button id="sysRegRead">读注册表</button></div>
    <pre id="sysAnswer" style="white-space:pre-wrap;max-height:10em;overflow:auto"></pre>`, 'processes');
  const $ = (id) => panel.querySelector('#' + id);
  const show = (label, value) => {
    $('sysAnswer').textContent = label + ': ' + JSON.stringify(value);
    demo.log(label + ' → ' + JSON.stringify(value));
  };
  const regKey = 'SOFTWARE\\Quillmoor\\Demo';

  $('sysRun').onclick = async () => {
    const answer = await host.call('cmd', { command_line: $('sysCommand').value });
    $('sysOutput').textContent = answer === '-1' ? '(无法运行)' : unescapeOutput(answer);
  };
  $('sysWrite').onclick = async () =>
    show('写入文件', await host.call('写入文件', { file: $('sysFile').value, content: $('sysContent').value }));
  $('sysRead').onclick = async () => show('读取文件', await host.call('读取文件', { file: $('sysFile').value }));
  $('sysRegWrite').onclick = async () =>
    show('reg_Write', await host.call('reg_Write', { key: regKey, name: $('sysRegName').value, val: $('sysRegValue').value }));
  $('sysRegRead').onclick = async () =>
    show('reg_Read', await host.call('reg_Read', { key: regKey, name: $('sysRegName').value }));

  demo.check('cmd delivers the output escaped, and -1 for a missing program', async () => {
    const out = await host.call('cmd', { command_line: 'printf a\\nb\\n' });
    if (out !== 'a\\r\\nb\\r\\n') throw new Error('output ' + JSON.stringify(out));
    const missing = await host.call('cmd', { command_line: 'no-such-program-here' });
    if (missing !== '-1') throw new Error('missing program gave ' + JSON.stringify(missing));
  });

  demo.check('a file is written once and read back as written', async () => {
    const folder = unescapeOutput(await host.call('cmd', { command_line: 'mktemp -d' })).trim();
    if (!folder.startsWith('/')) throw new Error('no scratch folder: ' + folder);
    const file = folder + '/小票.txt';
    try {
      const first = await host.call('写入文件', { file, content: '合计#13#10￥12.80' });
      const second = await host.call('写入文件', { file, content: 'again' });
      const back = await host.call('读取文件', { file });
      if (first !== 'success' || second !== 'file already exists') throw new Error('writes ' + first + ', ' + second);
      if (back !== '合计\r\n￥12.80') throw new Error('read ' + JSON.stringify(back));
    } finally {
      await host.call('cmd', { command_line: 'rm -r "' + folder + '"' });
    }
  });

  demo.check('a registry value reads back as written', async () => {
    const stamp = 'check ' + Date.now();
    const written = await host.call('reg_Write', { key: regKey, name: 'selfCheck', val: stamp });
    const back = await host.call('reg_Read', { key: regKey.toLowerCase(), name: 'SELFCHECK' });
    // A till that may not change the registry answers empty to both.
    if (written === '1' ? back !== stamp : written !== '' || back !== '') {
      throw new Error('wrote ' + JSON.stringify(written) + ', read ' + JSON.stringify(back));
    }
    await host.call('reg_Del', { key: regKey, name: 'selfCheck' });
  });
})();

// Transfers: "下载" with a progress bar, downloads the browser starts (reported
// through qv_down), and the relay through which other programs on the till
// reach the shop's API, with a log of what it forwarded.
'use strict';

// The browser reports every change of a download it starts.
function qv_down(update) { transfersDemo.browserUpdate(update); }

const transfersDemo = (function () {
  const panel = demo.addPanel('下载与转发', `
    <div><select id="trFile"><option>price-list.csv</option><option>catalogue.bin</option></select>
      <input id="trPath" value="/tmp/quillmoor-下载.bin"> <button id="trDownload">下载</button>
      <a href="/files/catalogue.bin">浏览器下载</a></div>
    <progress id="trProgress" value="0" max="1" style="width:100%"></progress>
    <div id="trStatus"></div>
    <div><input id="trPort" value="8770" style="width:6em"> <input id="trType" value="order" style="width:8em">
      <button id="trRelay">启动转发</button></div>
    <pre id="trRelayLog"></pre>`, 'downloads-and-the-relay');
  const $ = (id) => panel.querySelector('#' + id);
  const waiting = {};
  let next = 0;
  const relayed = [];

  const self = {
    progressCalls: 0,
    // "事件_下载进度": (-1, size) once the size is known, then (bytes so far).
    progress(a, b) {
      self.progressCalls += 1;
      if (a === -1) {
        $('trProgress').max = b > 0 ? b : 1;
        $('trProgress').value = 0;
      } else {
        $('trProgress').value = a;
        $('trStatus').textContent = a + ' 字节';
      }
    },
    // "事件_下载结束": the file (escaped for the string) and 1 or -1.
    done(id, file, code) {
      const finish = waiting[id];
      delete waiting[id];
      if (finish) finish({ file, code });
    },
    browserUpdate(update) {
      $('trStatus').textContent = '浏览器下载 #' + update.id + ': ' + update.ReceivedBytes + ' 字节' +
        (update.end_time ? '，结束于 ' + update.end_time : '');
      if (update.end_time) demo.log('浏览器下载结束: ' + update.FullPath);
    },
    // "接收事件": both texts arrive form-encoded.
    relayed(answer, body) {
      const decode = (text) => decodeURIComponent(text.replace(/\+/g, ' '));
      relayed.push({ answer: decode(answer), body: decode(body) });
      const line = '→ ' + decode(body) + '\n← ' + decode(answer);
      $('trRelayLog').textContent = line + '\n' + $('trRelayLog').textContent;
    },
  };

  function download(url, path, withProgress = true) {
    const id = 'd' + (++next);
    return new Promise((resolve) => {
      waiting[id] = resolve;
      const command = { cmd: '下载', 下载地址: url, 保存路径: path, 事件_下载结束: `transfersDemo.done("${id}","[file]",[code])` };
      if (withProgress) command['事件_下载进度'] = 'transfersDemo.progress';
      host.terminal(command);
    });
  }

  function startRelay(port, type) {
    host.terminal({ cmd: '启动服务器', 端口: port, 操作类型: type, 回传URL: location.origin + '/mst/api.php',
                    接收事件: "transfersDemo.relayed('[return]','[val]')" });
  }

  $('trDownload').onclick = async () => {
    const url = location.origin + '/files/' + $('trFile').value;
    const result = await download(url, $('trPath').value);
    $('trStatus').textContent = (result.code === 1 ? '已保存 ' : '下载失败 ') + result.file;
    demo.log('下载 ' + url + ' → ' + result.code);
  };
  $('trRelay').onclick = () => {
    startRelay($('trPort').value, $('trType').value);
    demo.log('转发服务: 127.0.0.1:' + $('trPort').value + ' → ' + location.origin + '/mst/api.php');
  };

  const scratchFile = async (name) => {
    const folder = (await host.call('cmd', { command_line: 'mktemp -d' })).replace(/\\r\\n/g, '').trim();
    if (!folder.startsWith('/')) throw new Error('no scratch folder: ' + folder);
    return { folder, file: folder + '/' + name };
  };

  demo.check('下载 reports progress and saves the file; a missing file ends with -1', async () => {
    const { folder, file } = await scratchFile('目录.bin');
    try {
      self.progressCalls = 0;
      const saved = await download(location.origin + '/files/catalogue.bin', file);
      if (saved.code !== 1 || saved.file !== file) throw new Error('end callback ' + JSON.stringify(saved));
      if (self.progressCalls < 2) throw new Error(self.progressCalls + ' progress calls');
      if ($('trProgress').value !== 4 * 1024 * 1024) throw new Error('progress ended at ' + $('trProgress').value);
      const missing = await download(location.origin + '/files/no-such-file', folder + '/none.bin', false);
      if (missing.code !== -1) throw new Error('a missing file gave ' + missing.code);
    } finally {
      await host.call('cmd', { command_line: 'rm -r "' + folder + '"' });
    }
  });

  demo.check('the relay forwards a program\'s request to the API and tells the page first', async () => {
    const { folder, file } = await scratchFile('answer.json');
    try {
      startRelay('8770', 'order');
      const before = relayed.length;
      // Another program on the till: curl, started apart so the till keeps running; its
      // answer is kept in the code page, as 读取文件 hands a file's bytes to the page.
      host.console({ cmd: 'exec', command_line:
        `sh -c "curl -s --data-urlencode 'body=会员 ok' -d cmd_type=x http://127.0.0.1:8770/ | iconv -f UTF-8 -t GBK > ${file}.part && mv ${file}.part ${file}"` });
      await demo.waitFor(() => relayed.length > before);
      const told = relayed[relayed.length - 1];
      if (told.body !== '会员 ok') throw new Error('the page was told ' + JSON.stringify(told));
      // The caller has its answer once the page was told; the file follows soon after.
      let answer = await host.call('读取文件', { file });
      for (let tries = 0; tries < 100 && !answer.startsWith('{'); tries++) {
        await new Promise((resolve) => setTimeout(resolve, 100));
        answer = await host.call('读取文件', { file });
      }
      const received = JSON.parse(told.answer).received;
      if (received.body !== '会员 ok' || received.cmd_type !== 'order') throw new Error('the API got ' + answer);
      if (JSON.stringify(JSON.parse(told.answer)) !== JSON.stringify(JSON.parse(answer))) throw new Error('answers differ');
    } finally {
      await host.call('cmd', { command_line: 'rm -r "' + folder + '"' });
    }
  });

  return self;
})();

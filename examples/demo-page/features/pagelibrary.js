// The page library (/sdk/till.js): a note kept in the registry and in
// pos.ini, the day's sale count from the sales database, and a live count of
// the host's events, each command one awaited call. A classic script loads the
// module with a dynamic import, so the demo page needs no change of its own.
'use strict';

(function () {
  const loaded = import('/sdk/till.js');
  const regKey = 'SOFTWARE\\Quillmoor\\Demo';

  const panel = demo.addPanel('页面库 till.js', `
    <div><input id="libNote" value="早班 · 张三"> <button id="libSave">保存备注</button> <button id="libLoad">读取</button></div>
    <div>终端号 <b id="libTerminal">—</b> · 今日销售 <b id="libSales">—</b> 笔</div>
    <div>主机事件：MQTT 消息 <b id="libMqtt">0</b> · 浏览器下载 <b id="libDownloads">0</b></div>
    <pre id="libAnswer"></pre>`, 'how-the-page-talks-to-the-host');
  const $ = (id) => panel.querySelector('#' + id);
  const show = (text) => { $('libAnswer').textContent = text; demo.log('till.js: ' + text); };

  loaded.then(({ till }) => {
    $('libSave').onclick = async () => {
      try {
        const note = $('libNote').value;
        await Promise.all([till.registryWrite(regKey, 'note', note), till.writeIni('演示', '备注', note)]);
        show('备注已保存');
      } catch (e) {
        show('保存失败: ' + e.message);
      }
    };
    $('libLoad').onclick = async () => {
      const [fromRegistry, fromIni] = await Promise.all([till.registryRead(regKey, 'note'), till.readIni('演示', '备注')]);
      show('注册表: ' + fromRegistry + ' · pos.ini: ' + fromIni);
    };
    let messages = 0;
    let downloads = 0;
    till.on('MQTT_Publish', () => { $('libMqtt').textContent = String(++messages); });
    till.on('qv_down', (update) => { if (update.end_time) $('libDownloads').textContent = String(++downloads); });
    till.readTerminalNumber().then((number) => { $('libTerminal').textContent = number || '—'; });
    // The sales database's slot 1 is opened by the sales panel; count once it has been.
    setTimeout(() => till.sqliteGetTable('1', "select count(*) as n from sale where day = date('now', 'localtime')")
      .then((rows) => { $('libSales').textContent = rows[0].N; }, () => {}), 1000);
  }, (e) => show('till.js 不可用: ' + e.message));

  demo.check('till.js answers ten calls at once, each with its own value', async () => {
    const { till, TillError } = await loaded;
    const names = Array.from({ length: 10 }, (_, i) => 'libCheck' + i);
    // A till that may not change the registry has its writes rejected: nothing to read back then.
    const wrote = await Promise.all(names.map((name, i) => till.registryWrite(regKey, name, '值 ' + i)))
      .then(() => true, (e) => { if (e instanceof TillError) return false; throw e; });
    if (!wrote) return;
    const back = await Promise.all(names.map((name) => till.registryRead(regKey, name)));
    await Promise.all(names.map((name) => till.registryDeleteValue(regKey, name)));
    if (back.some((value, i) => value !== '值 ' + i)) throw new Error('read back ' + JSON.stringify(back));
  });

  demo.check('till.js rejects the host\'s failure answers', async () => {
    const { till, TillError } = await loaded;
    try {
      await till.readFile('/nonexistent/quillmoor/none.txt');
    } catch (e) {
      if (e instanceof TillError && e.answer === 'file does not exist') return;
      throw e;
    }
    throw new Error('a missing file was read');
  });
})();

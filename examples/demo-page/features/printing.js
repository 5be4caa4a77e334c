// Printing: the paid sale's receipt from the shop's 58 mm template. The host
// keeps templates in its own store and fetches one again only when its digest
// differs from the one the service lists, so the first print downloads it.
'use strict';

(function () {
  const TEMPLATE = 'receipt58';
  const FILE_ID = 'demo';
  let lastSale = null;
  let index = null;
  const waiting = {};
  let next = 0;

  window.printingDemo = {
    ended(id, stage) {
      const done = waiting[id];
      delete waiting[id];
      if (done) done(stage);
    },
  };

  async function templateIndex() {
    if (!index) index = await (await fetch('/templates/index.json')).json();
    return index[TEMPLATE];
  }

  function programFolder() {
    const exe = (host.startArgs && host.startArgs.p0) || '';
    return exe.replace(/[^/\\]*$/, '');
  }

  function body(sale) {
    const now = new Date();
    const pad = (n) => String(n).padStart(2, '0');
    return JSON.stringify({
      shop: 'Quillmoor 便利店',
      order_no: 'NO' + now.getFullYear() + pad(now.getMonth() + 1) + pad(now.getDate()) + '-' + pad(now.getHours()) + pad(now.getMinutes()) + pad(now.getSeconds()),
      time: now.getFullYear() + '-' + pad(now.getMonth() + 1) + '-' + pad(now.getDate()) + ' ' + pad(now.getHours()) + ':' + pad(now.getMinutes()),
      total: Math.round(sale.total * 100) / 100,
      goods: sale.lines.map((l) => ({ name: l.name, qty: l.qty, price: l.price })),
    });
  }

  // One print command; resolves with the print stage the host reports.
  async function print(action, sale, extra = {}) {
    const template = await templateIndex();
    const id = 'p' + (++next);
    const ended = new Promise((resolve) => { waiting[id] = resolve; });
    host.terminal({
      cmd: '打印', '操作': action, mb_file: TEMPLATE, FileID: FILE_ID, UserKEY: 'demo-key',
      body: body(sale), update_rmf: location.origin + template.address, update_rmf_md5: template.md5,
      '事件_打印结束': `printingDemo.ended("${id}","[val]")`, ...extra,
    });
    const stage = await ended;
    document.getElementById('printStage').textContent = stage;
    return stage;
  }

  const panel = demo.addPanel('小票打印', `
    <div>最近一单打印进度 (PrintStage)：<b id="printStage">—</b></div>
    <div><button id="printPreview">预览上一张小票</button> <button id="printPdf">保存为 PDF</button>
      <button id="printDesign">设计小票模板（含模板市场）</button></div>
    <div id="printSaved"></div>`, 'printing');
  const $ = (id) => panel.querySelector('#' + id);
  const sampleSale = { lines: [{ name: '示例商品', qty: 1, price: 1 }], total: 1 };

  demo.payHooks.push((sale) => {
    if (!sale.lines.length) return;
    lastSale = sale;
    print('打印', sale).then((stage) => demo.log('小票打印: ' + stage));
  });
  $('printPreview').onclick = () => print('预览', lastSale || sampleSale);
  $('printDesign').onclick = () => print('设计', lastSale || sampleSale);
  $('printPdf').onclick = async () => {
    const file = programFolder() + 'Report/' + FILE_ID + '/last-receipt.pdf';
    const stage = await print('保存', lastSale || sampleSale, { savefile: file });
    $('printSaved').textContent = stage === '005' ? '已保存 ' + file : '保存失败: ' + stage;
  };

  demo.check('a receipt is prepared from the service template, fetched by digest', async () => {
    const stage = await print('保存', sampleSale);
    if (stage !== '005') throw new Error('print stage ' + stage);
  });
})();

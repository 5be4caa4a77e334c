// Local databases: the day's sales kept in an SQLite file through the SQLite
// commands, and the same file queried through ODBC ("执行SQL") with the
// connection string a Windows page would write for the SQLite3 ODBC driver.
'use strict';

(function () {
  const salesFile = '/tmp/quillmoor-销售.sdb';
  const odbcString = (file) => 'Driver={SQLite3 ODBC Driver};Database=' + file;
  const quoted = (text) => "'" + String(text).replace(/'/g, "''") + "'";

  // "SQLite_GetTable": resolves with the rows, throws with the message of a failed statement.
  async function sqlite(sql, slot = '1') {
    const reply = JSON.parse(await host.call('SQLite_GetTable', { Select_DB: slot, SQL: sql }));
    if (reply.code !== 1) throw new Error('SQLite ' + reply.code + ': ' + reply.msg.replace(/\r/g, ' | '));
    return reply.data;
  }

  // "执行SQL": every event goes to the callback; resolves with the list of them
  // once the rows have ended (or the connection failed).
  const streams = {};
  let next = 0;
  window.dbStream = (id, event) => { if (streams[id]) streams[id](event); };
  function runOdbc(sql, { connection = odbcString(salesFile), convert = false, onRow } = {}) {
    return new Promise((resolve, reject) => {
      const id = 'q' + (++next);
      const events = [];
      const timer = setTimeout(() => { delete streams[id]; reject(new Error('执行SQL: no end event')); }, 15000);
      streams[id] = (event) => {
        events.push(event);
        if (onRow && event.event === 'SQL' && event.code === 1) onRow(event.data);
        if ((event.event === 'SQL' && event.code === 2) || (event.event === 'Connected' && event.code === -1)) {
          clearTimeout(timer);
          delete streams[id];
          resolve(events);
        }
      };
      host.console({ cmd: '执行SQL', connectionString: connection, SQL: sql, convert: convert ? '1' : '0',
        return: `dbStream("${id}",[val])` });
    });
  }

  const panel = demo.addPanel('今日销售 (SQLite / ODBC)', `
    <div><button id="dbRefresh">刷新</button> <button id="dbOdbc">ODBC 查询</button>
      <span id="dbTotal" style="float:right"></span></div>
    <table><thead><tr><th>时间</th><th>商品</th><th>数量</th><th>金额</th></tr></thead><tbody id="dbSales"></tbody></table>
    <pre id="dbOdbcRows"></pre>`, 'databases');
  const $ = (id) => panel.querySelector('#' + id);
  const todaysSales = "select time, name, qty, amount from sale where day = date('now', 'localtime') order by id desc";

  async function refresh() {
    const rows = await sqlite(todaysSales);
    $('dbSales').innerHTML = '';
    for (const r of rows) {
      const tr = document.createElement('tr');
      for (const v of [r.TIME, r.NAME, r.QTY, Number(r.AMOUNT).toFixed(2)]) tr.append(Object.assign(document.createElement('td'), { textContent: v }));
      $('dbSales').append(tr);
    }
    $('dbTotal').textContent = '合计 ￥' + rows.reduce((sum, r) => sum + Number(r.AMOUNT), 0).toFixed(2);
  }

  async function openSales() {
    if (await host.call('SQLite_Create', { Select_DB: '1', file_name: salesFile }) !== '1') throw new Error('cannot open ' + salesFile);
    await sqlite('create table if not exists sale(id INTEGER PRIMARY KEY, day TEXT, time TEXT, name TEXT, qty INTEGER, amount REAL)');
  }

  // Each payment stores its lines before the basket is cleared.
  const pay = document.getElementById('pay');
  const takePayment = pay.onclick;
  pay.onclick = async () => {
    const lines = till.lines.map((l) => `(date('now', 'localtime'), time('now', 'localtime'), ${quoted(l.name)}, ${l.qty}, ${l.qty * l.price})`);
    takePayment();
    if (lines.length === 0) return;
    try {
      await sqlite('insert into sale(day, time, name, qty, amount) values ' + lines.join(', '));
      await refresh();
    } catch (e) {
      demo.log('销售未保存: ' + e.message);
    }
  };
  $('dbRefresh').onclick = () => refresh().catch((e) => demo.log(e.message));
  $('dbOdbc').onclick = async () => {
    $('dbOdbcRows').textContent = '';
    const events = await runOdbc('select name, sum(qty) as qty, sum(amount) as amount from sale group by name', {
      onRow: (row) => { $('dbOdbcRows').textContent += row.ROW_ID + '. ' + row.name + ' ×' + row.qty + ' ￥' + Number(row.amount).toFixed(2) + '\n'; },
    });
    demo.log('执行SQL: ' + events.map((e) => e.msg).filter((m, i, all) => all.indexOf(m) === i).join(' → '));
  };
  openSales().then(refresh).catch((e) => demo.log('销售数据库: ' + e.message));

  // The self-checks work in a scratch folder so the day's sales stay as they are.
  async function withScratchFolder(run) {
    const folder = (await host.call('cmd', { command_line: 'mktemp -d' })).replace(/(\\r)?\\n$/, '');
    if (!folder.startsWith('/')) throw new Error('no scratch folder: ' + folder);
    try {
      await run(folder);
    } finally {
      await host.call('cmd', { command_line: 'rm -r "' + folder + '"' });
    }
  }

  demo.check('SQLite keeps rows in slot 2 and answers them as JSON strings', () => withScratchFolder(async (folder) => {
    if (await host.call('SQLite_Create', { Select_DB: '2', file_name: folder + '/检查.sdb' }) !== '1') throw new Error('not opened');
    await sqlite('create table t(id INTEGER, name TEXT, price REAL)', '2');
    await sqlite(`insert into t values(1, ${quoted('"特价" 面包\\')}, 8.5)`, '2');
    const rows = await sqlite('select id, name as 名称, price from t', '2');
    const want = [{ ID: '1', 名称: '"特价" 面包\\', PRICE: '8.5' }];
    if (JSON.stringify(rows) !== JSON.stringify(want)) throw new Error('rows ' + JSON.stringify(rows));
    if (await host.call('SQLite_Free', { Select_DB: '2' }) !== '1') throw new Error('not freed');
    const after = JSON.parse(await host.call('SQLite_GetTable', { Select_DB: '2', SQL: 'select 1' }));
    if (after.code !== -2) throw new Error('a freed slot answered ' + JSON.stringify(after));
  }));

  demo.check('执行SQL streams the rows of an SQLite file through ODBC', () => withScratchFolder(async (folder) => {
    const connection = odbcString(folder + '/odbc.sdb');
    const created = await runOdbc('create table t(id INTEGER, name TEXT)', { connection });
    const inserted = await runOdbc("insert into t values(1, '可乐'), (2, '面包')", { connection });
    const kinds = (events) => events.map((e) => e.event + e.code).join(',');
    // A statement without a result set reports failure yet takes effect.
    if (kinds(created) !== 'Connected1,SQL-1,SQL2' || kinds(inserted) !== 'Connected1,SQL-1,SQL2') throw new Error(kinds(inserted));
    const rows = [];
    const events = await runOdbc('select id, name from t where id<#3# order by id', { connection, convert: true, onRow: (r) => rows.push(r) });
    if (kinds(events) !== 'Connected1,SQL1,SQL1,SQL2') throw new Error(kinds(events));
    if (JSON.stringify(rows) !== JSON.stringify([{ id: '1', name: '可乐', ROW_ID: 1 }, { id: '2', name: '面包', ROW_ID: 2 }])) {
      throw new Error('rows ' + JSON.stringify(rows));
    }
    const failed = await runOdbc('select 1', { connection: 'Provider=SQLOLEDB;Data Source=nowhere' });
    if (kinds(failed) !== 'Connected-1') throw new Error('unknown provider gave ' + kinds(failed));
  }));

  demo.check('创建ACCESS creates an SQLite database once and knows only ADOX.Catalog', () => withScratchFolder(async (folder) => {
    const file = folder + '/新库.sdb';
    const create = (identifier) => host.call('创建ACCESS', { db_name: file, db_oleobject_name: identifier, connectionString: odbcString(file) });
    const codes = [(await create('Unknown.Object')).code, (await create('ADOX.Catalog')).code, (await create('ADOX.Catalog')).code];
    if (codes.join(',') !== '-2,1,-1') throw new Error('codes ' + codes.join(','));
  }));
})();

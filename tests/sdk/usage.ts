// Page code written against the declarations: tsc --strict must accept it.
import till, { on, TillError, type SqlRow } from '../../sdk/till.js';

async function sale(): Promise<void> {
  till.settings.timeoutMs = 10000;
  await till.initialise({ title: '收银台', closeAction: 'caNone', width: 1024, height: 768, windowState: 'wsMaximized' });
  const rows: Record<string, string>[] = await till.sqliteGetTable('1', 'select * from sale');
  const odbc = await till.executeSql('Driver={SQLite3 ODBC Driver};Database=/tmp/a.sdb', 'select 1',
    { convert: true, onRow: (row: SqlRow) => row.ROW_ID });
  const held: boolean = await till.acquireMutex('till', { tip: '已在运行' });
  const stage: string = await till.print({ template: 'receipt58', fileId: 'demo', userKey: 'k', body: { total: 1 }, copies: 2 });
  const path: string = await till.download('http://127.0.0.1/a', '/tmp/a', { onProgress: (p) => p.received + p.size });
  await till.download('http://127.0.0.1/a', '/tmp/a', { server: { port: 18, token: 't' }, onProgress: (p) => p.received });
  const answer: string = await till.console('reg_Read', { key: 'SOFTWARE\\A', name: 'b' }, { answer: true });
  await till.console('显示窗口');
  await till.terminal({ cmd: '开钱箱' });
  await till.setHotkeys(['K_F2', 'K_ESC', 'K_CTRL_A']);
  await till.showPrice('总计', 12.5);
  const accepted: string = await till.mqttConnect({ host: '127.0.0.1', port: 1883, clientId: 'till-1' });
  void [rows, odbc.rows.length, odbc.failed, held, stage, path, answer, accepted];
}

const stops: Array<() => void> = [
  on('MQTT_Publish', (topic, payload) => { void (topic.length + payload.length); }),
  on('qv_down', (update) => { void update.ReceivedBytes; }),
  on('hotkey', ({ key, text }) => { void (key + text); }),
  on('relay', ({ answer, body }) => { void (answer + body); }),
  on('pos_run', (version, args) => { void (version + args.p0); }),
  till.on('sql', (event) => { if (event.event === 'SQL' && event.code === 1) void event.data.ROW_ID; }),
];
stops.forEach((stop) => stop());

sale().catch((error: unknown) => {
  if (error instanceof TillError) void [error.command, error.answer];
});

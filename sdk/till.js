// till.js — the till host's commands as promises, its events as subscriptions.
//
// One ES module, no build step:
//   import { till } from '/sdk/till.js';
//   const rows = await till.sqliteGetTable('1', 'select * from sale');
//
// The host reads console messages (key=value lines, each ended by CR LF) and
// script dialogs ("cmd_body=" + JSON). It answers a console command by filling
// a page variable and running the page's callback template; terminal commands
// run templates in which the host replaces "[val]" (and "[file]", "[code]",
// "[return]"). Every call here gets a variable and a callback of its own, so
// answers of calls running at the same time never mix.

const CRLF = '\r\n';

// Settings a page may change: the time a command that answers is given, and
// the length of one dialog piece of a long terminal command.
export const settings = {
  timeoutMs: 30000,
  chunkLength: 1024,
};

// A command the host answered with its failure form, or did not answer in time.
export class TillError extends Error {
  constructor(command, message, answer) {
    super(command + ': ' + message);
    this.name = 'TillError';
    this.command = command;
    this.answer = answer;
  }
}

// ---------------------------------------------------------------------------
// Per-call names on window

let lastId = 0;
const freeVariables = [];
let variableCount = 0;

function callbackName() {
  lastId += 1;
  return '__till_cb_' + lastId;
}

// The host declares the answer variable with `var`, which makes a window
// property that cannot be deleted; a name is therefore reused once its call
// has had its answer, and never while a late answer could still arrive.
function takeVariable() {
  if (freeVariables.length > 0) return freeVariables.pop();
  variableCount += 1;
  return '__till_v_' + variableCount;
}

function releaseVariable(name) {
  try { window[name] = undefined; } catch (e) { /* a variable the page froze stays as it is */ }
  freeVariables.push(name);
}

// Installs a one-shot callback on window; `settle(value)` runs with what the host
// passed. Resolves with settle's result, rejects with what it throws or on timeout.
// `start(name, finish)` sends the command; `finish` is for commands whose last
// answer comes after several calls (the ODBC rows).
function awaitCallback(command, timeoutMs, start, settle, variable) {
  const name = callbackName();
  return new Promise((resolve, reject) => {
    let timer = null;
    const finish = (error, value) => {
      if (timer !== null) clearTimeout(timer);
      delete window[name];
      if (variable) releaseVariable(variable);
      if (error) reject(error); else resolve(value);
    };
    window[name] = (...args) => {
      let outcome;
      try {
        outcome = settle(args, finish);
      } catch (error) {
        finish(error);
        return;
      }
      if (outcome !== CONTINUE) finish(null, outcome);
    };
    if (timeoutMs > 0) {
      timer = setTimeout(() => {
        // A late answer must find a function; its variable is never reused.
        window[name] = () => { delete window[name]; };
        reject(new TillError(command, 'no answer within ' + timeoutMs + ' ms'));
      }, timeoutMs);
    }
    try {
      start(name, finish);
    } catch (error) {
      finish(error);
    }
  });
}

const CONTINUE = Symbol('continue');

// ---------------------------------------------------------------------------
// Console commands

function textOf(value) {
  if (value === undefined || value === null) return '';
  if (value === true) return '1';
  if (value === false) return '0';
  return String(value);
}

// The host finds a key by the first "key=" anywhere in the message, up to the
// next CR LF. So no value may hold CR LF, and a key goes before every line that
// holds its "key=" (as "sub_key=" holds "key="). Only a message that begins
// with "cmd=" is a command, so the cmd line is always the first.
export function consoleMessage(keys) {
  const lines = [];
  const entries = Object.entries(keys).sort(([a], [b]) => (b === 'cmd') - (a === 'cmd'));
  for (const [key, raw] of entries) {
    if (raw === undefined) continue;
    const value = textOf(raw);
    if (value.includes(CRLF) || key.includes('=') || key.includes('\r') || key.includes('\n')) {
      throw new TypeError('console command key ' + key + ': a line break (CR LF) cannot be sent; ' +
        'the host reads a value up to the first CR LF');
    }
    lines.push({ key, line: key + '=' + value });
  }
  const ordered = [];
  while (lines.length > 0) {
    const ready = lines.findIndex((candidate) => lines.every((other) =>
      other === candidate || !candidate.line.includes(other.key + '=')));
    if (ready < 0) {
      throw new TypeError('console command: the values name each other\'s keys (' +
        lines.map((l) => l.key).join(', ') + ') so the host could not tell them apart');
    }
    if (ordered.length === 0 && lines[0].key === 'cmd' && ready !== 0) {
      const hidden = lines.find((other) => other !== lines[0] && lines[0].line.includes(other.key + '='));
      throw new TypeError('console command: the cmd line comes first, so the host would read ' +
        hidden.key + ' inside it');
    }
    ordered.push(lines.splice(ready, 1)[0].line);
  }
  return ordered.map((line) => line + CRLF).join('');
}

function sendConsole(keys) {
  console.log(consoleMessage(keys));
}

// A console command answered through variable/return.
function consoleCall(cmd, keys, options, decode = (value) => value) {
  const variable = takeVariable();
  return awaitCallback(cmd, timeoutOf(options), (name) => {
    sendConsole({ cmd, ...keys, variable, return: name + '([val])' });
  }, ([value]) => decode(value), variable);
}

// A send that answers nothing, as a promise: rejected with what the send threw.
function sent(send) {
  try {
    send();
    return Promise.resolve();
  } catch (error) {
    return Promise.reject(error);
  }
}

const consoleSend = (cmd, keys = {}) => sent(() => sendConsole({ cmd, ...keys }));

function timeoutOf(options, fallback = settings.timeoutMs) {
  return options && options.timeoutMs !== undefined ? options.timeoutMs : fallback;
}

// Decodes an answer in which "-1" is the host's refusal, said as `why`.
function refusedOnMinusOne(command, why, decode = (value) => value) {
  return (value) => {
    if (value === '-1') throw new TillError(command, why, value);
    return decode(value);
  };
}

// Line breaks the host writes back itself from "#13" and "#10".
export function lineBreakCodes(text) {
  return textOf(text).replace(/\r/g, '#13').replace(/\n/g, '#10');
}

// The escaped form "cmd" answers (backslash, quote, CR and LF escaped once more).
function unescapeScriptText(text) {
  return text.replace(/\\(["\\rn])/g, (all, c) => (c === 'r' ? '\r' : c === 'n' ? '\n' : c));
}

// ---------------------------------------------------------------------------
// Terminal commands

function sendTerminal(body) {
  const text = 'cmd_body=' + JSON.stringify(body);
  const size = settings.chunkLength;
  if (text.length <= size) {
    alert(text);
    return;
  }
  alert('cmd_begin');
  for (let start = 0; start < text.length;) {
    let end = Math.min(start + size, text.length);
    // Never split a surrogate pair: each piece is converted to the code page alone.
    const last = text.charCodeAt(end - 1);
    if (end < text.length && last >= 0xd800 && last <= 0xdbff) end -= 1;
    alert('cmd_list=' + text.substring(start, end));
    start = end;
  }
  alert('cmd_end');
}

const terminalSend = (body) => sent(() => sendTerminal(body));

// Puts the options that are given into the body, as text, under the host's
// keys (`keys` maps an option to its key); returns the body.
function withGivenOptions(body, options, keys) {
  for (const [option, key] of Object.entries(keys)) {
    if (options[option] !== undefined) body[key] = textOf(options[option]);
  }
  return body;
}

// Terminal templates in which "[val]" is put in unescaped: a raw string
// literal keeps backslashes and quotes. The host gives the terminal number and
// the print stage with full-width quote characters, so they cannot break it; a
// 读ini value comes as stored (only ` and ${ in it would break it).
function rawValueTemplate(name, placeholder = '[val]') {
  return name + '(String.raw`' + placeholder + '`)';
}

// ---------------------------------------------------------------------------
// Events

const subscribers = new Map();
const hostFunctionNames = ['pos_run', 'ON_Tray_Show_Event', 'ON_Tray_Exit_Event', 'MQTT_ConnAck', 'MQTT_SubAck',
  'MQTT_UnSubAck', 'MQTT_Publish', 'MQTT_Ping', 'qv_down'];
const libraryEventNames = ['close', 'resize', 'hotkey', 'panelEnter', 'panelChange', 'scale', 'windowMessage',
  'relay', 'downloadProgress', 'downloadEnd', 'printEnd', 'sql'];
const installed = new Map();  // host function name -> its dispatcher

function emit(name, ...args) {
  const handlers = subscribers.get(name);
  if (!handlers) return;
  for (const handler of [...handlers]) {
    try {
      handler(...args);
    } catch (error) {
      setTimeout(() => { throw error; });  // one subscriber's fault stays its own
    }
  }
}

// The global function the host calls, fanning out to subscribers after the
// function the page had defined (or defines later by assignment).
function installHostFunction(name) {
  const descriptor = Object.getOwnPropertyDescriptor(window, name);
  const mine = installed.get(name);
  if (mine && descriptor && (descriptor.get === mine.getter || descriptor.value === mine.call)) return;
  let pageOwn = descriptor ? (descriptor.get ? descriptor.get.call(window) : descriptor.value) : undefined;
  const call = function (...args) {
    let result;
    if (typeof pageOwn === 'function') {
      try {
        result = pageOwn.apply(this, args);
      } catch (error) {
        setTimeout(() => { throw error; });
      }
    }
    emit(name, ...args);
    return result;
  };
  const getter = () => call;
  installed.set(name, { call, getter });
  if (descriptor && !descriptor.configurable) {
    // A function declared by a classic script: writable, not redefinable.
    window[name] = call;
  } else {
    Object.defineProperty(window, name, {
      configurable: true,
      enumerable: true,
      get: getter,
      set: (value) => { pageOwn = value; },
    });
  }
}

// Subscribes to an event; returns the function that ends the subscription.
export function on(name, handler) {
  if (typeof handler !== 'function') throw new TypeError('till.on: the handler must be a function');
  if (!hostFunctionNames.includes(name) && !libraryEventNames.includes(name)) {
    throw new TypeError('till.on: no event named ' + name);
  }
  if (hostFunctionNames.includes(name)) installHostFunction(name);
  if (!subscribers.has(name)) subscribers.set(name, new Set());
  const entry = (...args) => handler(...args);  // the same handler may subscribe twice
  subscribers.get(name).add(entry);
  return () => { subscribers.get(name).delete(entry); };
}

// The next occurrence of an event, as a promise.
function nextEvent(name, accept = () => true) {
  return new Promise((resolve) => {
    const off = on(name, (...args) => {
      if (!accept(...args)) return;
      off();
      resolve(args);
    });
  });
}

function emitTemplate(event, ...args) {
  return '__till_emit(' + [JSON.stringify(event), ...args].join(',') + ')';
}

// ---------------------------------------------------------------------------
// Generic escape hatches

// Any console command. With `answer` the host's answer is awaited through a
// variable and callback of this call's own.
export function consoleCommand(name, keys = {}, options = {}) {
  if (options.answer) return consoleCall(name, keys, options);
  return consoleSend(name, keys);
}

// Any terminal command object, sent as it stands.
export function terminal(body) {
  return terminalSend(body);
}

// ---------------------------------------------------------------------------
// Window and system

const initialiseKeys = {
  title: '标题', closeAction: 'CloseAction', trayIconText: 'TrayIconText', trayIconHint: 'TrayIconHint',
  hideMainForm: 'HideMainForm', showMainForm: 'ShowMainForm', showHint: 'ShowHint', hideHint: 'HideHint',
  iconVisible: 'IconVisible', minimizeToTray: 'MinimizeToTray', hideMaximizeButton: 'Maximize_hide',
  hideMinimizeButton: 'Minimize_hide', borderIcons: 'BorderIcons', width: 'Width', height: 'Height',
  clientWidth: 'ClientWidth', clientHeight: 'ClientHeight', windowState: 'WindowState',
};

export function initialise(options = {}) {
  const keys = {};
  for (const [option, value] of Object.entries(options)) {
    if (!(option in initialiseKeys)) return Promise.reject(new TypeError('initialise: no option ' + option));
    if (value === false) continue;  // switches are only ever turned on by this command
    keys[initialiseKeys[option]] = value;
  }
  keys.CloseEvent = emitTemplate('close', '[val]');
  keys.ResizeEvent = emitTemplate('resize', '[val]');
  return consoleSend('初始化', keys);
}

export const showWindow = () => consoleSend('显示窗口');
export const hideWindow = () => consoleSend('隐藏窗口');
export const quit = () => consoleSend('APP_Terminate');
export const closeWindow = () => terminalSend({ cmd: 'close' });
export const restoreWindow = () => terminalSend({ cmd: '还原窗口' });
export const maximizeWindow = () => terminalSend({ cmd: '最大化窗口' });
export const minimizeWindow = () => terminalSend({ cmd: '最小化窗口' });

// Asks for the start request; resolves with the host's version and arguments.
export function requestStart(options = {}) {
  const answered = nextEvent('pos_run');
  return withTimeout('pos_run', timeoutOf(options), answered, () => console.log('pos_run://'))
    .then(([version, args]) => ({ version, args }));
}

export function copyToClipboard(text, options = {}) {
  return awaitCallback('复制', timeoutOf(options),
    (name) => sendTerminal({ cmd: '复制', 内容: textOf(text), 事件_复制回调: name + '()' }), () => undefined);
}

// ---------------------------------------------------------------------------
// Terminal commands: settings files and the terminal number

export function readTerminalNumber(options = {}) {
  return awaitCallback('获取终端号', timeoutOf(options),
    (name) => sendTerminal({ 获取终端号: rawValueTemplate(name) }), ([value]) => value);
}

export const setTerminalNumber = (number) => terminalSend({ 设置终端号: textOf(number) });

export function readIni(section, key, options = {}) {
  return awaitCallback('读ini', timeoutOf(options),
    (name) => sendTerminal({ cmd: '读ini', 节点: textOf(section), 键: textOf(key), 值: rawValueTemplate(name) }),
    ([value]) => value);
}

export const writeIni = (section, key, value) =>
  terminalSend({ cmd: '写ini', 节点: textOf(section), 键: textOf(key), 值: textOf(value) });

export function readDiyIni(file, section, key, options = {}) {
  const variable = takeVariable();
  return awaitCallback('读DIY_ini', timeoutOf(options), (name) => sendTerminal({
    cmd: '读DIY_ini', file: textOf(file), 节点: textOf(section), 键: textOf(key), 值: name + '([val])', variable,
  }), ([value]) => value, variable);
}

export const writeDiyIni = (file, section, key, value) =>
  terminalSend({ cmd: '写DIY_ini', file: textOf(file), 节点: textOf(section), 键: textOf(key), 值: textOf(value) });

// ---------------------------------------------------------------------------
// Processes

export function runCommandLine(commandLine, options = {}) {
  return consoleCall('cmd', { command_line: commandLine }, options,
    refusedOnMinusOne('cmd', 'the command line could not run', unescapeScriptText));
}

export function execute(commandLine, options = {}) {
  return consoleCall('exec', { command_line: commandLine, command_show: options.show }, options,
    refusedOnMinusOne('exec', 'the program could not be started', () => undefined));
}

// Resolves true when this till holds the named lock, false when another
// instance does. The host answers only the second case, so a command that
// always answers follows it: console commands are handled in order.
export function acquireMutex(name, options = {}) {
  if (!textOf(name)) return Promise.reject(new TypeError('acquireMutex: the lock needs a name'));
  const heldVariable = takeVariable();
  const held = callbackName();
  let heldElsewhere = false;
  window[held] = () => { heldElsewhere = true; };
  const fenceVariable = takeVariable();
  return awaitCallback('APP_Mutex', timeoutOf(options), (fence) => {
    sendConsole({ cmd: 'APP_Mutex', Mutex_Id: name, Tip: options.tip, variable: heldVariable, return: held + '([val])' });
    sendConsole({ cmd: 'GetWindowMessageId', variable: fenceVariable, return: fence + '([val])' });
  }, () => {
    delete window[held];
    releaseVariable(heldVariable);
    return !heldElsewhere;
  }, fenceVariable);
}

export function changeFolder(folder, options = {}) {
  return consoleCall('chdir', { dir: folder }, options);
}

export const openFile = (file, parameters) =>
  terminalSend({ cmd: '打开文件', 文件名: textOf(file), 参数: textOf(parameters) });

// ---------------------------------------------------------------------------
// Registry

function registryAnswer(command, value, emptyMeans) {
  if (value === '1') return true;
  if (value === '') {
    if (emptyMeans === false) return false;
    throw new TillError(command, emptyMeans, value);
  }
  throw new TillError(command, 'the registry refused the change', value);
}

export function registryWrite(key, name, value, options = {}) {
  return consoleCall('reg_Write', { key, name, val: lineBreakCodes(value) }, options,
    (answer) => registryAnswer('reg_Write', answer, 'the key could not be created (no right to write the registry)'));
}

export function registryRead(key, name, options = {}) {
  return consoleCall('reg_Read', { key, name }, options);
}

export function registryDeleteValue(key, name, options = {}) {
  return consoleCall('reg_Del', { key, name }, options, (answer) => registryAnswer('reg_Del', answer, false));
}

export function registryDeleteKey(key, subKey, options = {}) {
  return consoleCall('reg_DelKey', { key, sub_key: subKey }, options,
    (answer) => registryAnswer('reg_DelKey', answer, false));
}

// ---------------------------------------------------------------------------
// Files

export function readFile(file, options = {}) {
  return consoleCall('读取文件', { file }, options, (value) => {
    if (value === 'file does not exist') throw new TillError('读取文件', 'the file does not exist', value);
    return value;
  });
}

export function writeFile(file, content, options = {}) {
  return consoleCall('写入文件', { file, content: lineBreakCodes(content) }, options, (value) => {
    if (value !== 'success') throw new TillError('写入文件', value, value);
    return undefined;
  });
}

// ---------------------------------------------------------------------------
// Embedded programs and window messages

export function embedProgram(path, options = {}) {
  return consoleCall('AppIn_Create', { AppPath: path }, options,
    refusedOnMinusOne('AppIn_Create', 'a program is already embedded'));
}

export const findEmbeddedWindow = (options = {}) => consoleCall('AppIn_Hand_Get', {}, options);
export const moveEmbeddedWindow = (x, y) => consoleSend('AppIn_WinSize_Set', { x, y, cx: 0, cy: 0 });
export const maximizeEmbeddedWindow = () => consoleSend('AppIn_WinMax_Set');
export const closeEmbeddedProgram = () => consoleSend('AppIn_Close');

export function registerWindowMessage(name, options = {}) {
  return consoleCall('RegisterWindowMessage', { mes_id: name, WndProc: emitTemplate('windowMessage', '[val]') },
    options);
}

export const windowMessageId = (options = {}) => consoleCall('GetWindowMessageId', {}, options);
export const sendWindowMessage = (id) => consoleSend('SendWindowMessage', { mes_id: id });

// ---------------------------------------------------------------------------
// Hotkeys and the input panel

export function setHotkeys(names) {
  const body = { cmd: '设置热键' };
  for (const name of names) body[name] = emitTemplate('hotkey', JSON.stringify(name), '"[val]"');
  return terminalSend(body);
}

export const clearHotkeys = () => terminalSend({ cmd: '清空热键' });

export function showPanel(options = {}) {
  return terminalSend(withGivenOptions({ cmd: '显示面板', 文本框回车: emitTemplate('panelEnter', '"[val]"'),
    文本改变: emitTemplate('panelChange', '"[val]"') }, options, { text: '文本框赋值', hint: '提示' }));
}

export const hidePanel = (options = {}) =>
  terminalSend(withGivenOptions({ cmd: '隐藏面板' }, options, { text: '文本框赋值' }));

export const setPanelText = (text) => terminalSend({ 文本框赋值: textOf(text) });
export const setPanelHint = (hint) => terminalSend({ 提示: textOf(hint) });

// ---------------------------------------------------------------------------
// Printing, the report designer

const printActions = { print: '打印', preview: '预览', save: '保存', exportJpg: '导出JPG', design: '设计', debug: '调试' };

// Resolves with the print stage "005"; rejects with the stage the command
// stopped at (TillError.answer). The host answers when the command is over,
// a preview or the designer closed included, so there is no time limit unless
// one is asked for.
export function print(options) {
  const action = printActions[options.action || 'print'] || options.action;
  const body = {
    cmd: '打印', 操作: action, mb_file: textOf(options.template), FileID: textOf(options.fileId),
    UserKEY: textOf(options.userKey),
    body: typeof options.body === 'string' ? options.body : JSON.stringify(options.body),
  };
  if (options.copies !== undefined) body.Copies = options.copies;
  if (options.choosePrinter) body.选择打印机 = '1';
  withGivenOptions(body, options, { saveFile: 'savefile', updateUrl: 'update_rmf', updateMd5: 'update_rmf_md5' });
  return awaitCallback('打印', timeoutOf(options, 0), (name) => {
    body.事件_打印结束 = rawValueTemplate(name);
    sendTerminal(body);
  }, ([stage]) => {
    emit('printEnd', { stage, ok: stage === '005' });
    if (stage !== '005') throw new TillError('打印', 'stopped at stage ' + stage, stage);
    return stage;
  });
}

export const designReport = (options) => print({ ...options, action: 'design' });

// ---------------------------------------------------------------------------
// Databases

function sqliteAnswer(command) {
  return (value) => {
    if (value !== '1') throw new TillError(command, 'refused', value);
    return undefined;
  };
}

export function sqliteOpen(slot, file, options = {}) {
  return consoleCall('SQLite_Create', { Select_DB: slot, file_name: file }, options, sqliteAnswer('SQLite_Create'));
}

// Rows as objects of strings, column names upper-cased by the host. A CR LF in
// the statement is sent as LF (the host reads one line).
export function sqliteGetTable(slot, sql, options = {}) {
  return consoleCall('SQLite_GetTable', { Select_DB: slot, SQL: textOf(sql).replace(/\r\n/g, '\n') }, options,
    (value) => {
      const reply = JSON.parse(value);
      if (reply.code !== 1) throw new TillError('SQLite_GetTable', String(reply.msg).replace(/\r/g, ' | '), reply);
      return reply.data;
    });
}

export function sqliteFree(slot, options = {}) {
  return consoleCall('SQLite_Free', { Select_DB: slot }, options, sqliteAnswer('SQLite_Free'));
}

// Resolves once the rows have ended: { rows, events, failed } — failed is true
// when the host sent code -1 (a statement without a result set also gives it,
// although it took effect). Rejects when the connection fails.
export function executeSql(connectionString, sql, options = {}) {
  const rows = [];
  const events = [];
  return awaitCallback('执行SQL', timeoutOf(options, 0), (name) => {
    sendConsole({ cmd: '执行SQL', connectionString, SQL: lineBreakCodes(sql), convert: options.convert ? '1' : '0',
      return: name + '([val])' });
  }, ([event]) => {
    events.push(event);
    emit('sql', event);
    if (event.event === 'Connected' && event.code !== 1) throw new TillError('执行SQL', event.msg, event);
    if (event.event === 'SQL' && event.code === 1) {
      rows.push(event.data);
      if (options.onRow) options.onRow(event.data);
    }
    if (event.event === 'SQL' && event.code === 2) {
      return { rows, events, failed: events.some((e) => e.event === 'SQL' && e.code === -1) };
    }
    return CONTINUE;
  });
}

export function createAccessDatabase(file, objectName, connectionString, options = {}) {
  return awaitCallback('创建ACCESS', timeoutOf(options), (name) => {
    sendConsole({ cmd: '创建ACCESS', db_name: file, db_oleobject_name: objectName, connectionString,
      return: name + '([val])' });
  }, ([event]) => {
    if (event.code !== 1) throw new TillError('创建ACCESS', event.msg, event);
    return event;
  });
}

// ---------------------------------------------------------------------------
// MQTT

// Resolves with the acceptance text once the broker accepted; rejects with its
// refusal. Subscribe again after each accepted connection: the host does not
// restore subscriptions when it reconnects by itself.
export function mqttConnect(options) {
  const acknowledged = nextEvent('MQTT_ConnAck');
  return withTimeout('连接MQTT', timeoutOf(options), acknowledged, () => sendConsole({
    cmd: '连接MQTT', Host: options.host, Port: options.port, ClientID: options.clientId, User: options.user,
    Pwd: options.password, keepAliveInterval: options.keepAlive, CleanSession: options.cleanSession ? '1' : '0',
  })).then(([text]) => {
    if (text !== '连接已接受') throw new TillError('连接MQTT', text || 'unknown answer', text);
    return text;
  });
}

export const mqttPublish = (topic, body) => consoleSend('推送MQTT', { ClientID: topic, Body: body });
export const mqttSubscribe = (topic) => consoleSend('订阅MQTT', { Topic: topic });
export const mqttUnsubscribe = (topic) => consoleSend('取消订阅MQTT', { Topic: topic });
export const mqttHeartbeat = () => consoleSend('发送心跳MQTT');

function withTimeout(command, timeoutMs, promise, send) {
  try {
    send();
  } catch (error) {
    return Promise.reject(error);
  }
  if (!(timeoutMs > 0)) return promise;
  let timer;
  const late = new Promise((resolve, reject) => {
    timer = setTimeout(() => reject(new TillError(command, 'no answer within ' + timeoutMs + ' ms')), timeoutMs);
  });
  return Promise.race([promise, late]).finally(() => clearTimeout(timer));
}

// ---------------------------------------------------------------------------
// Price display, scale and cash drawer

function portSettings(port, options) {
  return withGivenOptions({ 串口: textOf(port) }, options, { baudRate: '波特率', readTimeout: '读超时' });
}

export const connectPriceDisplay = (port, options = {}) =>
  terminalSend({ cmd: '连接价格显示器', ...portSettings(port, options) });
export const showPrice = (type, amount) => terminalSend({ cmd: '写价格显示器', 类型: textOf(type), 金额: textOf(amount) });
export const disconnectPriceDisplay = () => terminalSend({ cmd: '断开价格显示器' });

// Opens the scale's port and registers the library's reader: blocks arrive as
// the "scale" event, with "#13" and "#10" turned back into CR and LF.
export function connectScale(port, options = {}) {
  return terminalSend({ cmd: '连接电子秤', ...portSettings(port, options) })
    .then(() => terminalSend({ 读电子秤: emitTemplate('scale', '"[val]"') }));
}
export const disconnectScale = () => terminalSend({ cmd: '断开电子秤' });
export const writeScale = (text) => terminalSend({ 写电子秤: textOf(text) });
export const openCashDrawer = () => terminalSend({ cmd: '开钱箱' });

// ---------------------------------------------------------------------------
// Downloads and the relay

// A terminal command through the local command server instead of a dialog:
// the page's thread goes on while the host carries it out, so its timers and
// the command's own callbacks run meanwhile. Rejects when the server cannot be
// reached or refuses the command.
function sendThroughLocalServer(command, body, server) {
  const headers = { 'Content-Type': 'application/x-www-form-urlencoded' };
  if (server.token) headers['X-Till-Token'] = textOf(server.token);
  const address = 'http://' + (server.host || '127.0.0.1') + ':' + textOf(server.port) + '/';
  const form = 'cmd=' + encodeURIComponent('cmd_body=' + JSON.stringify(body));
  return fetch(address, { method: 'POST', headers, body: form }).then(
    (reply) => {
      if (!reply.ok) throw new TillError(command, 'the local command server refused it (' + reply.status + ')', reply.status);
    },
    (error) => { throw new TillError(command, 'the local command server could not be reached: ' + error.message); });
}

// Resolves with the saved path; rejects when the download failed (nothing written).
// Sent in a dialog, the page waits there until the download has ended, and
// its progress calls run only then; with `server` it goes through the local
// command server and the page stays live.
export function download(url, path, options = {}) {
  const progress = options.onProgress ? callbackName() : null;
  let size = -1;
  if (progress) {
    window[progress] = (a, b) => {
      if (b !== undefined && a === -1) size = b;
      const report = { url, received: b !== undefined && a === -1 ? 0 : a, size };
      options.onProgress(report);
      emit('downloadProgress', report);
    };
  }
  const body = { cmd: '下载', 下载地址: textOf(url), 保存路径: textOf(path) };
  if (progress) body.事件_下载进度 = progress;
  return awaitCallback('下载', timeoutOf(options, 0), (name, finish) => {
    body.事件_下载结束 = name + '("[file]",[code])';
    if (!options.server) {
      sendTerminal(body);
      return;
    }
    sendThroughLocalServer('下载', body, options.server).catch((error) => {
      if (progress) delete window[progress];
      finish(error);
    });
  }, ([file, code]) => {
    if (progress) delete window[progress];
    emit('downloadEnd', { url, file, ok: code === 1 });
    if (code !== 1) throw new TillError('下载', 'the download failed: ' + url, code);
    return file;
  });
}

const formDecode = (text) => decodeURIComponent(text.replace(/\+/g, ' '));

export function startRelay(options = {}) {
  return terminalSend(withGivenOptions({ cmd: '启动服务器', 端口: textOf(options.port),
    接收事件: emitTemplate('relay', "'[return]'", "'[val]'") }, options, { forwardUrl: '回传URL', type: '操作类型' }));
}

// ---------------------------------------------------------------------------
// The templates the library hands the host call this one function; some
// events are decoded before subscribers see them.

const decoders = {
  hotkey: (key, text) => [{ key, text }],
  scale: (text) => [text.replace(/#13/g, '\r').replace(/#10/g, '\n')],
  relay: (answer, body) => [{ answer: formDecode(answer), body: formDecode(body) }],
};
Object.defineProperty(window, '__till_emit', {
  configurable: true,
  value: (name, ...args) => emit(name, ...(decoders[name] ? decoders[name](...args) : args)),
});

// ---------------------------------------------------------------------------

export const till = {
  settings, TillError, on, console: consoleCommand, terminal, consoleMessage, lineBreakCodes,
  initialise, showWindow, hideWindow, quit, closeWindow, restoreWindow, maximizeWindow, minimizeWindow,
  requestStart, copyToClipboard,
  readTerminalNumber, setTerminalNumber, readIni, writeIni, readDiyIni, writeDiyIni,
  runCommandLine, execute, acquireMutex, changeFolder, openFile,
  registryWrite, registryRead, registryDeleteValue, registryDeleteKey,
  readFile, writeFile,
  embedProgram, findEmbeddedWindow, moveEmbeddedWindow, maximizeEmbeddedWindow, closeEmbeddedProgram,
  registerWindowMessage, windowMessageId, sendWindowMessage,
  setHotkeys, clearHotkeys, showPanel, hidePanel, setPanelText, setPanelHint,
  print, designReport,
  sqliteOpen, sqliteGetTable, sqliteFree, executeSql, createAccessDatabase,
  mqttConnect, mqttPublish, mqttSubscribe, mqttUnsubscribe, mqttHeartbeat,
  connectPriceDisplay, showPrice, disconnectPriceDisplay, connectScale, disconnectScale, writeScale, openCashDrawer,
  download, startRelay,
};

export default till;

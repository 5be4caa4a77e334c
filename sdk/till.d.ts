// Types of till.js, the till host's page library.

/** A command the host answered with its failure form, or did not answer in time. */
export declare class TillError extends Error {
  constructor(command: string, message: string, answer?: unknown);
  /** The host's command name, e.g. "读取文件". */
  readonly command: string;
  /** The host's answer that meant failure (a text, an event object or a print stage); absent on a timeout. */
  readonly answer?: unknown;
}

/** Library settings a page may change. */
export interface TillSettings {
  /** Time given to a command that answers, in ms; 0 waits for ever. Default 30000. */
  timeoutMs: number;
  /** Length of one dialog piece of a long terminal command. Default 1024. */
  chunkLength: number;
}
export declare const settings: TillSettings;

/** Per-call options of commands that answer. */
export interface CallOptions {
  /** Overrides settings.timeoutMs for this call; 0 waits for ever. */
  timeoutMs?: number;
}

// ---- events ---------------------------------------------------------------

/** The host's arguments in the start request. */
export interface StartArguments { p0: string; p1: string; p2: string; p3: string; p4: string; }

/** One change of a download the browser started (qv_down). */
export interface BrowserDownloadUpdate {
  /** "yyyy-mm-dd hh:nn:ss" once the download ended, "" until then. */
  end_time: string;
  ReceivedBytes: number;
  id: number;
  FullPath: string;
  Url: string;
}

export interface HotkeyEvent { /** e.g. "K_F2" */ key: string; /** the input panel's text */ text: string; }
export interface RelayEvent { /** the service's answer, decoded */ answer: string; /** the caller's body, decoded */ body: string; }
export interface DownloadProgress { url: string; /** bytes so far */ received: number; /** announced size, -1 when unknown */ size: number; }
export interface DownloadEnd { url: string; file: string; ok: boolean; }
export interface PrintEnd { /** "000" … "005", a failure with ":" and the reason */ stage: string; ok: boolean; }

/** One event of "执行SQL". */
export type SqlEvent =
  | { event: 'Connected'; code: 1 | -1; msg: string }
  | { event: 'SQL'; code: 1; msg: string; data: SqlRow }
  | { event: 'SQL'; code: -1 | 2; msg: string };
/** An ODBC row: field values as strings, and ROW_ID counting from 1. */
export type SqlRow = { ROW_ID: number } & { [field: string]: string | number };

/** Event name → the handler's parameters. */
export interface TillEvents {
  pos_run: [version: string, args: StartArguments];
  ON_Tray_Show_Event: [];
  ON_Tray_Exit_Event: [];
  /** "连接已接受", a refusal text, "其他错误" or "" */
  MQTT_ConnAck: [text: string];
  MQTT_SubAck: [id: number, qos: number];
  MQTT_UnSubAck: [id: number, zero: number];
  /** The host's own messages end with one NUL character. */
  MQTT_Publish: [topic: string, payload: string];
  MQTT_Ping: [];
  qv_down: [update: BrowserDownloadUpdate];
  /** The CloseAction in force when a close was asked for (initialise() sets it up). */
  close: [closeAction: string];
  /** The main window's handle, after a resize (initialise() sets it up). */
  resize: [windowHandle: string];
  hotkey: [event: HotkeyEvent];
  panelEnter: [text: string];
  panelChange: [text: string];
  /** A block of bytes from the scale, CR and LF restored. */
  scale: [text: string];
  /** The registered message's identifier. */
  windowMessage: [id: string];
  relay: [event: RelayEvent];
  downloadProgress: [progress: DownloadProgress];
  downloadEnd: [end: DownloadEnd];
  printEnd: [end: PrintEnd];
  sql: [event: SqlEvent];
}
export type TillEventName = keyof TillEvents;

/** Subscribes; returns the function that ends the subscription. */
export declare function on<E extends TillEventName>(name: E, handler: (...args: TillEvents[E]) => void): () => void;

// ---- how the page talks to the host ---------------------------------------

/** Any console command; with `answer: true` resolves with the host's answer. */
export declare function consoleCommand(name: string, keys?: Record<string, string | number | boolean | undefined>,
  options?: CallOptions & { answer?: false }): Promise<void>;
export declare function consoleCommand(name: string, keys: Record<string, string | number | boolean | undefined>,
  options: CallOptions & { answer: true }): Promise<string>;
/** Any terminal command object, sent as it stands. */
export declare function terminal(body: Record<string, unknown>): Promise<void>;
/** The key=value text of a console command, the cmd line first and the keys ordered so the host reads each. */
export declare function consoleMessage(keys: Record<string, string | number | boolean | undefined>): string;
/** CR and LF as "#13" and "#10". */
export declare function lineBreakCodes(text: string): string;

// ---- window and system -----------------------------------------------------

export interface InitialiseOptions {
  title?: string;
  closeAction?: 'caNone' | 'caHide' | 'caFree' | 'caMinimize' | string;
  trayIconText?: string;
  trayIconHint?: string;
  hideMainForm?: boolean;
  showMainForm?: boolean;
  showHint?: boolean;
  hideHint?: boolean;
  iconVisible?: boolean;
  minimizeToTray?: boolean;
  hideMaximizeButton?: boolean;
  hideMinimizeButton?: boolean;
  borderIcons?: boolean;
  width?: number;
  height?: number;
  clientWidth?: number;
  clientHeight?: number;
  windowState?: 'wsNormal' | 'wsMaximized' | 'wsMinimized';
}
export declare function initialise(options?: InitialiseOptions): Promise<void>;
export declare function showWindow(): Promise<void>;
export declare function hideWindow(): Promise<void>;
export declare function quit(): Promise<void>;
export declare function closeWindow(): Promise<void>;
export declare function restoreWindow(): Promise<void>;
export declare function maximizeWindow(): Promise<void>;
export declare function minimizeWindow(): Promise<void>;
export declare function requestStart(options?: CallOptions): Promise<{ version: string; args: StartArguments }>;
export declare function copyToClipboard(text: string, options?: CallOptions): Promise<void>;

// ---- terminal commands -----------------------------------------------------

export declare function readTerminalNumber(options?: CallOptions): Promise<string>;
export declare function setTerminalNumber(number: string): Promise<void>;
export declare function readIni(section: string, key: string, options?: CallOptions): Promise<string>;
export declare function writeIni(section: string, key: string, value: string): Promise<void>;
export declare function readDiyIni(file: string, section: string, key: string, options?: CallOptions): Promise<string>;
export declare function writeDiyIni(file: string, section: string, key: string, value: string): Promise<void>;

// ---- processes -------------------------------------------------------------

/** The program's output, line ends as CR LF. */
export declare function runCommandLine(commandLine: string, options?: CallOptions): Promise<string>;
export declare function execute(commandLine: string,
  options?: CallOptions & { show?: 'SW_Normal' | 'SW_HIDE' | 'SW_SHOW' }): Promise<void>;
/** true: this till holds the lock; false: another instance does. */
export declare function acquireMutex(name: string, options?: CallOptions & { tip?: string }): Promise<boolean>;
/** Resolves with the current folder afterwards. */
export declare function changeFolder(folder: string, options?: CallOptions): Promise<string>;
export declare function openFile(file: string, parameters?: string): Promise<void>;

// ---- registry --------------------------------------------------------------

export declare function registryWrite(key: string, name: string, value: string, options?: CallOptions): Promise<true>;
export declare function registryRead(key: string, name: string, options?: CallOptions): Promise<string>;
/** false when the key does not exist. */
export declare function registryDeleteValue(key: string, name: string, options?: CallOptions): Promise<boolean>;
export declare function registryDeleteKey(key: string, subKey: string, options?: CallOptions): Promise<boolean>;

// ---- files -----------------------------------------------------------------

export declare function readFile(file: string, options?: CallOptions): Promise<string>;
export declare function writeFile(file: string, content: string, options?: CallOptions): Promise<void>;

// ---- embedded programs and window messages -----------------------------------

/** The embedded window's handle (decimal X window id), "0" when no window showed in time. */
export declare function embedProgram(path: string, options?: CallOptions): Promise<string>;
export declare function findEmbeddedWindow(options?: CallOptions): Promise<string>;
export declare function moveEmbeddedWindow(x: number, y: number): Promise<void>;
export declare function maximizeEmbeddedWindow(): Promise<void>;
export declare function closeEmbeddedProgram(): Promise<void>;
/** The message's identifier; receipts arrive as the "windowMessage" event. */
export declare function registerWindowMessage(name: string, options?: CallOptions): Promise<string>;
export declare function windowMessageId(options?: CallOptions): Promise<string>;
export declare function sendWindowMessage(id: string | number): Promise<void>;

// ---- hotkeys and the input panel -------------------------------------------------

export type HotkeyName =
  | 'K_ESC' | 'K_HOME' | 'K_CTRL_HOME' | 'K_37' | 'K_38' | 'K_39' | 'K_40' | 'K_187' | 'K_107'
  | 'K_F1' | 'K_F2' | 'K_F3' | 'K_F4' | 'K_F5' | 'K_F6' | 'K_F7' | 'K_F8' | 'K_F9' | 'K_F10' | 'K_F11' | 'K_F12'
  | 'K_INS' | 'K_DEL' | 'K_CTRL_INS' | 'K_CTRL_DEL' | `K_CTRL_${string}`;
/** Binds the keys; presses arrive as the "hotkey" event. */
export declare function setHotkeys(names: HotkeyName[]): Promise<void>;
export declare function clearHotkeys(): Promise<void>;
/** Shows the input panel; Enter and changes arrive as "panelEnter" and "panelChange". */
export declare function showPanel(options?: { text?: string; hint?: string }): Promise<void>;
export declare function hidePanel(options?: { text?: string }): Promise<void>;
export declare function setPanelText(text: string): Promise<void>;
export declare function setPanelHint(hint: string): Promise<void>;

// ---- printing and the report designer ----------------------------------------

export interface PrintOptions extends CallOptions {
  /** Default "print". The host's own word ("预览", "打印", …) is taken too. */
  action?: 'print' | 'preview' | 'save' | 'exportJpg' | 'design' | 'debug' | string;
  /** mb_file: the template's name in Report/<fileId>/ */
  template: string;
  fileId: string;
  userKey: string;
  /** The print body: an object (sent as JSON text) or JSON text. */
  body: object | string;
  copies?: number;
  choosePrinter?: boolean;
  saveFile?: string;
  updateUrl?: string;
  updateMd5?: string;
}
/** Resolves with "005"; rejects with TillError whose answer is the stage reached. No time limit by default. */
export declare function print(options: PrintOptions): Promise<string>;
export declare function designReport(options: Omit<PrintOptions, 'action'>): Promise<string>;

// ---- databases ---------------------------------------------------------------

export type SqliteSlot = '1' | '2' | 1 | 2;
export declare function sqliteOpen(slot: SqliteSlot, file: string, options?: CallOptions): Promise<void>;
/** Rows as objects of strings, column names upper-cased. */
export declare function sqliteGetTable(slot: SqliteSlot, sql: string, options?: CallOptions): Promise<Record<string, string>[]>;
export declare function sqliteFree(slot: SqliteSlot, options?: CallOptions): Promise<void>;
export interface SqlResult { rows: SqlRow[]; events: SqlEvent[]; /** a code -1 event came (also for statements without rows) */ failed: boolean; }
export declare function executeSql(connectionString: string, sql: string,
  options?: CallOptions & { convert?: boolean; onRow?: (row: SqlRow) => void }): Promise<SqlResult>;
export declare function createAccessDatabase(file: string, objectName: string, connectionString: string,
  options?: CallOptions): Promise<{ event: 'CreateOleObject'; code: 1; msg: string }>;

// ---- MQTT --------------------------------------------------------------------

export interface MqttConnectOptions extends CallOptions {
  host: string;
  port: number | string;
  clientId: string;
  user?: string;
  password?: string;
  /** seconds, 60 by default */
  keepAlive?: number;
  cleanSession?: boolean;
}
/** Resolves with "连接已接受"; rejects with the refusal text as TillError.answer. */
export declare function mqttConnect(options: MqttConnectOptions): Promise<string>;
export declare function mqttPublish(topic: string, body: string): Promise<void>;
export declare function mqttSubscribe(topic: string): Promise<void>;
export declare function mqttUnsubscribe(topic: string): Promise<void>;
export declare function mqttHeartbeat(): Promise<void>;

// ---- price display, scale and cash drawer ---------------------------------------

export interface PortOptions { baudRate?: number | string; readTimeout?: number | string; }
export declare function connectPriceDisplay(port: string, options?: PortOptions): Promise<void>;
export declare function showPrice(type: '单价' | '总计' | '收款' | '找零', amount: number | string): Promise<void>;
export declare function disconnectPriceDisplay(): Promise<void>;
/** Opens the scale's port; its blocks arrive as the "scale" event. */
export declare function connectScale(port: string, options?: PortOptions): Promise<void>;
export declare function disconnectScale(): Promise<void>;
export declare function writeScale(text: string): Promise<void>;
export declare function openCashDrawer(): Promise<void>;

// ---- downloads and the relay -------------------------------------------------------

/** The local command server (pos.ini 本地命令服务=1), for commands the page must not wait on in a dialog. */
export interface LocalServerAddress { port: number | string; /** 本地命令令牌, when set */ token?: string; /** default 127.0.0.1 */ host?: string; }
/**
 * Resolves with the saved path; rejects with TillError (answer -1). No time limit by default.
 * Without `server` the page waits in a dialog until the download has ended and gets its progress
 * calls only then; with it the command goes through the local command server and the page stays live.
 */
export declare function download(url: string, path: string,
  options?: CallOptions & { onProgress?: (progress: DownloadProgress) => void; server?: LocalServerAddress }): Promise<string>;
/** (Re)starts the relay; what it forwards arrives as the "relay" event. */
export declare function startRelay(options?: { port?: number | string; forwardUrl?: string; type?: string }): Promise<void>;

// ---- the whole library as one object ---------------------------------------------------

export interface Till {
  settings: TillSettings;
  TillError: typeof TillError;
  on: typeof on;
  console: typeof consoleCommand;
  terminal: typeof terminal;
  consoleMessage: typeof consoleMessage;
  lineBreakCodes: typeof lineBreakCodes;
  initialise: typeof initialise;
  showWindow: typeof showWindow;
  hideWindow: typeof hideWindow;
  quit: typeof quit;
  closeWindow: typeof closeWindow;
  restoreWindow: typeof restoreWindow;
  maximizeWindow: typeof maximizeWindow;
  minimizeWindow: typeof minimizeWindow;
  requestStart: typeof requestStart;
  copyToClipboard: typeof copyToClipboard;
  readTerminalNumber: typeof readTerminalNumber;
  setTerminalNumber: typeof setTerminalNumber;
  readIni: typeof readIni;
  writeIni: typeof writeIni;
  readDiyIni: typeof readDiyIni;
  writeDiyIni: typeof writeDiyIni;
  runCommandLine: typeof runCommandLine;
  execute: typeof execute;
  acquireMutex: typeof acquireMutex;
  changeFolder: typeof changeFolder;
  openFile: typeof openFile;
  registryWrite: typeof registryWrite;
  registryRead: typeof registryRead;
  registryDeleteValue: typeof registryDeleteValue;
  registryDeleteKey: typeof registryDeleteKey;
  readFile: typeof readFile;
  writeFile: typeof writeFile;
  embedProgram: typeof embedProgram;
  findEmbeddedWindow: typeof findEmbeddedWindow;
  moveEmbeddedWindow: typeof moveEmbeddedWindow;
  maximizeEmbeddedWindow: typeof maximizeEmbeddedWindow;
  closeEmbeddedProgram: typeof closeEmbeddedProgram;
  registerWindowMessage: typeof registerWindowMessage;
  windowMessageId: typeof windowMessageId;
  sendWindowMessage: typeof sendWindowMessage;
  setHotkeys: typeof setHotkeys;
  clearHotkeys: typeof clearHotkeys;
  showPanel: typeof showPanel;
  hidePanel: typeof hidePanel;
  setPanelText: typeof setPanelText;
  setPanelHint: typeof setPanelHint;
  print: typeof print;
  designReport: typeof designReport;
  sqliteOpen: typeof sqliteOpen;
  sqliteGetTable: typeof sqliteGetTable;
  sqliteFree: typeof sqliteFree;
  executeSql: typeof executeSql;
  createAccessDatabase: typeof createAccessDatabase;
  mqttConnect: typeof mqttConnect;
  mqttPublish: typeof mqttPublish;
  mqttSubscribe: typeof mqttSubscribe;
  mqttUnsubscribe: typeof mqttUnsubscribe;
  mqttHeartbeat: typeof mqttHeartbeat;
  connectPriceDisplay: typeof connectPriceDisplay;
  showPrice: typeof showPrice;
  disconnectPriceDisplay: typeof disconnectPriceDisplay;
  connectScale: typeof connectScale;
  disconnectScale: typeof disconnectScale;
  writeScale: typeof writeScale;
  openCashDrawer: typeof openCashDrawer;
  download: typeof download;
  startRelay: typeof startRelay;
}
export declare const till: Till;
export default till;

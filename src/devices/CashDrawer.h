#pragma once
// The cash drawer hangs on the receipt printer and opens when the printer gets
// the drawer-kick command ESC p 0 255 255 (pin 2, 510 ms on and off).

// Sends the kick as one raw job named "开钱箱" to the default printer. True when
// the spooler took it; false, silently, when there is no printer, the spooler
// cannot be reached or stops answering, or it refuses the job.
bool OpenCashDrawer();

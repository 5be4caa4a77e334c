#pragma once
// How the template windows fetch a template: into memory, then the file
// replaced in one step; the bar follows the transfer and the window's events
// keep running meanwhile.

#include <QString>

class QProgressBar;

// False on any failure; the file is then as it was.
bool DownloadTemplate(const QString& address, const QString& path, QProgressBar& bar);

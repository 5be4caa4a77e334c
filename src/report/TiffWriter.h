#pragma once
// A small baseline TIFF writer (uncompressed RGB, one strip per image) for the
// TIFF export: Qt ships no TIFF plugin here. Several images make a multi-page file.

#include <QByteArray>
#include <QImage>
#include <vector>

namespace report {

QByteArray encodeTiff(const std::vector<QImage>& pages, double dpi);

}  // namespace report

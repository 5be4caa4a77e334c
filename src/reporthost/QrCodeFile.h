#pragma once
// QR-code pictures for reports, written with libqrencode as BMP files.

#include <cstdint>
#include <string>

namespace qr_code_file {

// Writes a BMP picture of the QR symbol for `codeAnsi` at `pathAnsi`.
//   moduleSize  pixels per module (the host passes 4);
//   level       error correction: 0 L, 1 M, 2 Q, 3 H (the host passes 1, M);
//   margin      white border in pixels around the symbol (the host passes 10).
// The code text is encoded as UTF-8 bytes, the form phone scanners read.
// Returns false on any failure, reporting nothing.
bool outQRCode(const std::string& codeAnsi, uint16_t moduleSize, uint16_t level, uint16_t margin,
               const std::string& pathAnsi);

}  // namespace qr_code_file

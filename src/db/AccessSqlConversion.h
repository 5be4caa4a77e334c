#pragma once
// Pages write their SQL in Access's dialect: dates between "#" marks and
// "DELETE * FROM". With "convert" set, the text is brought into the dialect of
// the other databases, except for the till's own database files, whose SQL the
// pages already write in their own dialect. "%~%" stands for a "#" that must
// reach the database in every case.

#include <string>

// Both texts in the code page; the connection string as the page gave it.
std::string ConvertAccessSql(const std::string& ansiSql, const std::string& ansiConnectionString);

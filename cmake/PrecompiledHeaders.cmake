# Precompiled headers. The C++ library's, Qt's and the test framework's headers
# are most of what a file of this tree costs to compile, so each set is
# compiled once and reused: one set for the layers of src/ and the benchmarks,
# a larger one for the tests (see tests/support/CMakeLists.txt).
option(TILL_PRECOMPILED_HEADERS "Compile the headers every file uses once" ON)

set(TILL_CORE_HEADERS
  <algorithm> <array> <chrono> <functional> <memory> <optional> <stdexcept> <string> <string_view>
  <utility> <vector>
  <QByteArray> <QCoreApplication> <QDateTime> <QDir> <QFile> <QFileInfo> <QImage> <QJsonArray>
  <QJsonDocument> <QJsonObject> <QObject> <QPainter> <QRegularExpression> <QString> <QStringList>
  <QTimer> <QUrl> <QVariant>)
set(TILL_TEST_HEADERS ${TILL_CORE_HEADERS}
  <atomic> <future> <mutex> <thread>
  <QApplication> <QElapsedTimer> <QEventLoop> <QProcess> <QTemporaryDir>
  <QWebEnginePage> <QWebEngineProfile> <QWebEngineView>
  <gtest/gtest.h> <httplib.h>)

# The holder of the layers' set: an empty library built with the same flags.
if(TILL_PRECOMPILED_HEADERS)
  file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/precompiled/empty.cpp CONTENT "")
  add_library(till_precompiled_core STATIC ${CMAKE_BINARY_DIR}/precompiled/empty.cpp)
  target_link_libraries(till_precompiled_core PRIVATE till_thirdparty)
  set_target_properties(till_precompiled_core PROPERTIES AUTOMOC OFF)
  target_precompile_headers(till_precompiled_core PRIVATE ${TILL_CORE_HEADERS})
endif()

# till_precompile(<target> <holder>): the target compiles with the set the
# holder (till_precompiled_core, or till_test_support for the tests) made.
function(till_precompile target holder)
  if(TILL_PRECOMPILED_HEADERS)
    target_precompile_headers(${target} REUSE_FROM ${holder})
  endif()
endfunction()

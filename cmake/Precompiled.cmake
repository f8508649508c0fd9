# Precompiled headers: the Qt, standard and test-framework headers most
# sources include, parsed once per set instead of once per source. Parsing
# them was about half of each compile. One target of each set builds the
# header; the others of the set reuse it (their flags differ only in
# definitions those headers do not read).
#   ranqor_precompile(<target> <set>)   set: gui, test_core or test_gui
# The sources still include what they use: the headers here only speed
# things up, and RANQOR_PCH=OFF builds without them.
option(RANQOR_PCH "Precompile the commonly included headers" ON)

set(RANQOR_PCH_STD <algorithm> <functional> <memory> <optional> <string> <string_view> <vector>)
set(RANQOR_PCH_QT <QAction> <QApplication> <QMenu> <QPainter> <QString> <QTimer> <QWidget>)
set(RANQOR_PCH_gui ${RANQOR_PCH_STD} ${RANQOR_PCH_QT})
set(RANQOR_PCH_test_core ${RANQOR_PCH_STD} <filesystem> <fstream> <gtest/gtest.h> <gmock/gmock.h>)
set(RANQOR_PCH_test_gui ${RANQOR_PCH_test_core} ${RANQOR_PCH_QT} <QDir> <QFile> <QImage> <QLabel>
  <QRegularExpression> <QScrollBar>)

# A compiler cache stores compiles that use the header only when the
# preprocessor output names it (and with its sloppiness set to
# pch_defines,time_macros).
if(CMAKE_CXX_COMPILER_LAUNCHER MATCHES "ccache" AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  set(RANQOR_PCH_CACHE_OPTIONS -fpch-preprocess)
endif()

function(ranqor_precompile target set)
  if(NOT RANQOR_PCH)
    return()
  endif()
  get_property(owner GLOBAL PROPERTY RANQOR_PCH_OWNER_${set})
  if(owner)
    target_precompile_headers(${target} REUSE_FROM ${owner})
  else()
    target_precompile_headers(${target} PRIVATE ${RANQOR_PCH_${set}})
    set_property(GLOBAL PROPERTY RANQOR_PCH_OWNER_${set} ${target})
  endif()
  target_compile_options(${target} PRIVATE ${RANQOR_PCH_CACHE_OPTIONS})
endfunction()

# SPDX-License-Identifier: MIT
# Finds what the Python module needs: sip-build, and the Python that PyQt6 and sipbuild are
# installed for (the one sip-build runs with; another python3 may come first in PATH). Sets
# HB_PYTHON_FOUND and, when found, HB_SIP_BUILD, HB_PYTHON_EXECUTABLE, HB_PYTHON_INCLUDE_DIR,
# HB_PYTHON_EXT_SUFFIX, HB_PYQT6_SIP_DIR, HB_PYQT6_TAGS and HB_PYQT6_DISABLED_FEATURES.
set(HB_PYTHON_FOUND OFF)
find_program(HB_SIP_BUILD sip-build)
if(NOT HB_SIP_BUILD)
  set(HB_PYTHON_MISSING "sip-build (sip-tools) not found")
  return()
endif()
file(STRINGS "${HB_SIP_BUILD}" hb_sip_shebang LIMIT_COUNT 1)
string(REGEX REPLACE "^#! *([^ ]+).*$" "\\1" hb_python "${hb_sip_shebang}")
if(NOT hb_python MATCHES "^/" OR NOT EXISTS "${hb_python}")
  find_program(hb_python python3)
endif()
execute_process(
  COMMAND "${hb_python}" -c [=[
import os, sys, sysconfig
import sipbuild, PyQt6, PyQt6.QtWidgets
try:
    import tomllib
except ImportError:
    tomllib = None
bindings = os.path.join(os.path.dirname(PyQt6.__file__), 'bindings')
toml = os.path.join(bindings, 'QtWidgets', 'QtWidgets.toml')
with open(toml, 'rb') as f:
    conf = tomllib.load(f)
include = sysconfig.get_paths()['include']
if not os.path.exists(os.path.join(include, 'Python.h')):
    sys.exit('Python.h not found (python3-dev)')
print(';'.join([bindings, include, sysconfig.get_config_var('EXT_SUFFIX'),
                ','.join(conf['module-tags']), ','.join(conf['module-disabled-features'])]))
]=]
  RESULT_VARIABLE hb_result OUTPUT_VARIABLE hb_out ERROR_VARIABLE hb_err
  OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT hb_result EQUAL 0)
  string(REGEX REPLACE "\n$" "" hb_err "${hb_err}")
  string(REGEX REPLACE "^.*\n" "" hb_err "${hb_err}")
  set(HB_PYTHON_MISSING "${hb_python} cannot build against PyQt6: ${hb_err}")
  return()
endif()
list(GET hb_out 0 HB_PYQT6_SIP_DIR)
list(GET hb_out 1 HB_PYTHON_INCLUDE_DIR)
list(GET hb_out 2 HB_PYTHON_EXT_SUFFIX)
list(GET hb_out 3 hb_tags)
list(GET hb_out 4 hb_disabled)
string(REPLACE "," ";" HB_PYQT6_TAGS "${hb_tags}")
string(REPLACE "," ";" HB_PYQT6_DISABLED_FEATURES "${hb_disabled}")
set(HB_PYTHON_EXECUTABLE "${hb_python}")
set(HB_PYTHON_FOUND ON)

# The default data unpacked at the first start: a zip archive with the default settings file and the
# icon of the uninstall entry, both made by the build from the files and the generator in this folder.
find_package(Python3 REQUIRED COMPONENTS Interpreter)

add_custom_command(
  OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/uninstall.ico
  COMMAND Python3::Interpreter ${CMAKE_CURRENT_SOURCE_DIR}/make_uninstall_ico.py
          ${CMAKE_CURRENT_BINARY_DIR}/uninstall.ico
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/make_uninstall_ico.py
  COMMENT "Drawing the uninstall icon")

add_custom_command(
  OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/defaults.zip
  COMMAND Python3::Interpreter ${CMAKE_CURRENT_SOURCE_DIR}/make_defaults_zip.py
          ${CMAKE_CURRENT_BINARY_DIR}/defaults.zip
          ${CMAKE_CURRENT_SOURCE_DIR}/systemset.ini ${CMAKE_CURRENT_BINARY_DIR}/uninstall.ico
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/make_defaults_zip.py ${CMAKE_CURRENT_SOURCE_DIR}/systemset.ini
          ${CMAKE_CURRENT_BINARY_DIR}/uninstall.ico
  COMMENT "Packing the default data")

vx_bundle(ZIP/269 defaults.zip GENERATED)

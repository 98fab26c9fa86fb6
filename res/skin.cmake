# The skin: one SVG source per picture in skin/, rendered at build time at the picture's exact size.
# Pictures are bundled as PNG/<id> (8-bit RGBA), the login popup's background as BITMAP/318 (24-bit BMP
# with the green colour key) and the three icon groups as ICON/<id>-<size>.
find_program(RSVG_CONVERT rsvg-convert REQUIRED)
find_package(Python3 REQUIRED COMPONENTS Interpreter)

set(VX_SKIN_SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/skin)
set(VX_SKIN_OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/skin)
set(VX_SKIN_TOOL ${VX_SKIN_SOURCE}/pngtool.py)
file(MAKE_DIRECTORY ${VX_SKIN_OUTPUT}/rendered)

# <id>:<width>x<height> of every PNG picture.
set(VX_SKIN_PICTURES
  203:203x30 172:1x30 206:92x30
  207:28x26 208:28x26 227:28x26   220:28x26 213:28x26 228:28x26
  221:28x26 217:28x26 229:28x26   209:28x26 210:28x26 230:28x26
  211:59x24 212:59x24 231:59x24   223:97x24 215:97x24 233:97x24
  224:86x24 214:86x24 234:86x24   226:78x24 219:78x24 236:78x24
  252:78x24 253:78x24 261:78x24
  275:1x1 276:23x23 277:23x23 278:23x23 279:23x23
  304:256x110 314:82x34 313:82x34 312:82x34 311:82x34 316:9x8 340:380x470
  330:110x34 331:110x34 332:110x34 333:110x34
  319:1114x723 320:27x30 321:27x30 322:27x30 323:28x31 324:28x31 325:28x31)
set(VX_SKIN_ICONS 180 273 283)
set(VX_SKIN_ICON_SIZES 16 24 32 48 64 128 256)

# Renders skin/<svg>.svg at width x height into skin/rendered/<name>.png.
macro(vx_skin_render svg name width height)
  add_custom_command(
    OUTPUT ${VX_SKIN_OUTPUT}/rendered/${name}.png
    COMMAND ${RSVG_CONVERT} --width=${width} --height=${height}
            --output=${VX_SKIN_OUTPUT}/rendered/${name}.png ${VX_SKIN_SOURCE}/${svg}.svg
    DEPENDS ${VX_SKIN_SOURCE}/${svg}.svg
    VERBATIM)
endmacro()

# Renders a picture and stores it as 8-bit RGBA under skin/<name>.png, bundled as <alias>.
macro(vx_skin_png alias svg name width height)
  vx_skin_render(${svg} ${name} ${width} ${height})
  add_custom_command(
    OUTPUT ${VX_SKIN_OUTPUT}/${name}.png
    COMMAND Python3::Interpreter ${VX_SKIN_TOOL} rgba ${VX_SKIN_OUTPUT}/rendered/${name}.png ${VX_SKIN_OUTPUT}/${name}.png
    DEPENDS ${VX_SKIN_OUTPUT}/rendered/${name}.png ${VX_SKIN_TOOL}
    VERBATIM)
  vx_bundle(${alias} skin/${name}.png GENERATED)
endmacro()

foreach(picture IN LISTS VX_SKIN_PICTURES)
  string(REGEX MATCH "^([0-9]+):([0-9]+)x([0-9]+)$" matched "${picture}")
  vx_skin_png(PNG/${CMAKE_MATCH_1} ${CMAKE_MATCH_1} ${CMAKE_MATCH_1} ${CMAKE_MATCH_2} ${CMAKE_MATCH_3})
endforeach()

foreach(icon IN LISTS VX_SKIN_ICONS)
  foreach(size IN LISTS VX_SKIN_ICON_SIZES)
    vx_skin_png(ICON/${icon}-${size} ${icon} icon-${icon}-${size} ${size} ${size})
  endforeach()
endforeach()

# The popup's background: drawn parts are laid over the colour of the splash behind the popup's button
# tab (28, 42, 69), everything else becomes the colour key.
vx_skin_render(318 318 739 471)
add_custom_command(
  OUTPUT ${VX_SKIN_OUTPUT}/318.bmp
  COMMAND Python3::Interpreter ${VX_SKIN_TOOL} keybmp ${VX_SKIN_OUTPUT}/rendered/318.png ${VX_SKIN_OUTPUT}/318.bmp 28 42 69
  DEPENDS ${VX_SKIN_OUTPUT}/rendered/318.png ${VX_SKIN_TOOL}
  VERBATIM)
vx_bundle(BITMAP/318 skin/318.bmp GENERATED)

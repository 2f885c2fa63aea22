# Writes OUT, a C++ source holding the bytes of every file in FILES (a ;-list) as
#   const plat::EmbeddedFile <NAMESPACE>::kEmbedded<NAME>[] = {{"<file name>", data, size}, ...};
#   const size_t <NAMESPACE>::kEmbedded<NAME>Count;
# declared in HEADER (an include path of our tree).
# Run as: cmake -DOUT=... -DNAME=... -DNAMESPACE=... -DHEADER=... -DFILES=... -P EmbedFiles.cmake
set(body "")
set(table "")
set(index 0)
foreach(file ${FILES})
  get_filename_component(name ${file} NAME)
  file(READ ${file} hex HEX)
  string(LENGTH "${hex}" length)
  math(EXPR size "${length} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(APPEND body "static const unsigned char kData${index}[] = {${bytes}};\n")
  string(APPEND table "    {\"${name}\", kData${index}, ${size}},\n")
  math(EXPR index "${index} + 1")
endforeach()
if(index EQUAL 0)
  set(table "    {\"\", nullptr, 0},\n")
endif()
file(WRITE ${OUT}.tmp "// Generated from files of the source tree; do not edit.\n#include \"${HEADER}\"\n\nnamespace ${NAMESPACE} {\n${body}\nconst plat::EmbeddedFile kEmbedded${NAME}[] = {\n${table}};\nconst size_t kEmbedded${NAME}Count = ${index};\n\n}  // namespace ${NAMESPACE}\n")
file(COPY_FILE ${OUT}.tmp ${OUT} ONLY_IF_DIFFERENT)

# cmake -DCHUNKS=file;... -DOUTPUT=table.c -P WriteResourceTable.cmake
#
# Writes the definition of `QFLuaPackage_resourceTable` (quendal/packages.h) for compiled chunks.

set(arrays)
set(rows)
set(number 0)
foreach(chunk ${CHUNKS})
    math(EXPR number "${number} + 1")
    cmake_path(GET chunk FILENAME name)
    string(REGEX REPLACE "([A-Z])" "$\\1" name ${name})
    string(TOUPPER ${name} name)

    file(READ ${chunk} bytes HEX)
    string(REGEX REPLACE "(..)" "0x\\1," bytes ${bytes})
    string(APPEND arrays "static const unsigned char chunk${number}[] = {${bytes}};\n")
    string(APPEND rows "    {\"${name}\", chunk${number}, sizeof chunk${number}},\n")
endforeach()

file(WRITE ${OUTPUT} "#include \"quendal/packages.h\"

${arrays}
static const QFLuaResource table[] = {
${rows}    {NULL, NULL, 0},
};

const QFLuaResource* QFLuaPackage_resourceTable(void) {
    return table;
}
")

# Writes a C++ source holding the bytes of a file as an array.
#   cmake -DINPUT=file -DOUTPUT=file.cpp -DNAME=symbol -P embed.cmake
file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" length)
math(EXPR size "${length} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "((0x[0-9a-f][0-9a-f],){16})" "\\1\n" bytes "${bytes}")
file(WRITE "${OUTPUT}"
    "// Generated from ${INPUT} by cmake/embed.cmake.\n"
    "extern const unsigned char ${NAME}[] = {\n${bytes}\n};\n"
    "extern const unsigned long ${NAME}Size = ${size};\n")

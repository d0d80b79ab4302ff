# Turns a text file into a C++ source holding it as one string view.
file(READ ${INPUT} content HEX)
string(LENGTH "${content}" hexlen)
math(EXPR size "${hexlen} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${content}")
file(WRITE ${OUTPUT} "#include <string_view>\nnamespace calepa {\nstatic const char data[] = {${bytes} 0};\nextern const std::string_view ${SYMBOL}(data, ${size});\n}\n")

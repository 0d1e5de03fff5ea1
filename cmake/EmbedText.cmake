# Writes a C++ source that defines one text constant holding a file's whole contents, so that a
# tool carries a source file (such as the demo mission's script) as it stands in the tree.
# Run as: cmake -DINPUT=<file> -DOUTPUT=<source.cpp> -DNAMESPACE=<ns> -DNAME=<constant> -P EmbedText.cmake
if(NOT INPUT OR NOT OUTPUT OR NOT NAMESPACE OR NOT NAME)
  message(FATAL_ERROR "INPUT, OUTPUT, NAMESPACE and NAME must be set")
endif()
file(READ ${INPUT} text)
string(FIND "${text}" ")embedded\"" clash)
if(NOT clash EQUAL -1)
  message(FATAL_ERROR "${INPUT} holds the text's closing delimiter )embedded\"")
endif()
file(WRITE ${OUTPUT}
  "// Made from ${INPUT} by cmake/EmbedText.cmake; edit that file instead.\n"
  "namespace ${NAMESPACE} {\n"
  "extern const char* const ${NAME};\n"
  "const char* const ${NAME} = R\"embedded(${text})embedded\";\n"
  "}  // namespace ${NAMESPACE}\n")

/*
 * Maps a type's kind byte to its name: native types answer with typeName, and unknown kinds print
 * a message and give "NotExpected".
 */
#include "QFLibNG/SCType.h"

#include <cstdio>

std::string SCType::GetTypeName() const
{
    switch (kind) {
        case Bool:
            return "bool";
        case Int:
            return "int";
        case Float:
            return "float";
        case Void:
            return "void";
        case Class:
            return typeName;
        default:
            std::fputs("SCType::GetTypeName: Case not expected.\n", stdout);
            return "NotExpected";
    }
}

#pragma once
// What the CSV reader throws: one message, copied by value.

#include <string>

class CSVFileError {
public:
    explicit CSVFileError(std::string message) : m_message(std::move(message)) {}
    const std::string& Message() const { return m_message; }

private:
    std::string m_message;
};

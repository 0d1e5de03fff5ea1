#pragma once
// A sequence: the commands that the sequence manager starts one after the other.

#include <cstdint>

class KTSequence {
public:
    KTSequence() = default;
    virtual ~KTSequence() = default;
    KTSequence(const KTSequence&) = delete;
    KTSequence& operator=(const KTSequence&) = delete;
};

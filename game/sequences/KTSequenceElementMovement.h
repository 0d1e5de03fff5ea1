#pragma once
// The movement element of a sequence: the orders one actor walks in turn, with the flags and
// the speed of the walk. The actor is named by its element id; the sprite resolves it through
// the placement world for the one call that needs it.

#include <cstdint>
#include <memory>
#include <vector>

#include "game/sequences/KTOrder.h"

class KTSequenceElementMovement {
public:
    static constexpr uint32_t MovementKind = 4;
    // The walk ends within the arrival distance of the target rather than on it.
    static constexpr uint32_t StopWithinReachFlag = 0x400;

    explicit KTSequenceElementMovement(int32_t actorId, uint32_t flags = 0, float speed = 1.0f);
    KTSequenceElementMovement(const KTSequenceElementMovement&) = delete;
    KTSequenceElementMovement& operator=(const KTSequenceElementMovement&) = delete;

    uint32_t Kind() const { return MovementKind; }
    uint32_t Flags() const { return m_flags; }
    void SetFlags(uint32_t flags) { m_flags = flags; }
    float Speed() const { return m_speed; }
    int32_t ActorId() const { return m_actorId; }

    uint32_t OrderCount() const { return static_cast<uint32_t>(m_orders.size()); }
    // Position i below OrderCount.
    KTOrder& OrderAt(uint32_t i) { return *m_orders[i]; }
    // Appends (position at or past the count) or inserts before the order at position; the
    // order becomes this movement's.
    KTOrder& InsertOrder(uint32_t position, std::unique_ptr<KTOrder> order);
    KTOrder& AppendOrder(std::unique_ptr<KTOrder> order)
    {
        return InsertOrder(OrderCount(), std::move(order));
    }
    // Nothing happens for a position past the last order.
    void RemoveOrderAt(uint32_t position);

private:
    int32_t m_actorId;
    uint32_t m_flags;
    float m_speed;
    std::vector<std::unique_ptr<KTOrder>> m_orders;
};

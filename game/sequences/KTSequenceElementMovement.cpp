#include "game/sequences/KTSequenceElementMovement.h"

KTSequenceElementMovement::KTSequenceElementMovement(int32_t actorId, uint32_t flags, float speed)
    : m_actorId(actorId), m_flags(flags), m_speed(speed)
{
}

KTOrder& KTSequenceElementMovement::InsertOrder(uint32_t position, std::unique_ptr<KTOrder> order)
{
    order->movement = this;
    if (position > m_orders.size()) position = static_cast<uint32_t>(m_orders.size());
    return **m_orders.insert(m_orders.begin() + position, std::move(order));
}

void KTSequenceElementMovement::RemoveOrderAt(uint32_t position)
{
    if (position < m_orders.size()) m_orders.erase(m_orders.begin() + position);
}

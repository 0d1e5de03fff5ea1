#include "game/sequences/KTOrder.h"

namespace {
int32_t g_nextSerial = 0;
}

KTOrder::KTOrder() : serial(g_nextSerial++) {}

KTOrder::KTOrder(const KTOrder& other)
    : animation(other.animation),
      target(other.target),
      arrivalDistance(other.arrivalDistance),
      directionOffset(other.directionOffset),
      targetElement(other.targetElement),
      reached(other.reached),
      serial(g_nextSerial++),
      movement(other.movement)
{
}

int32_t KTOrder::NextSerial() { return g_nextSerial; }

void KTOrder::RenewId() { serial = g_nextSerial++; }

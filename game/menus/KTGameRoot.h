#pragma once
// The running mission's interface, whose root the pages over the mission stand on (their
// managers borrow it, and the mission's picture stays behind them). The program names it once;
// null outside a mission or when none was named.

class KTGameInterface;
class QFUserInterface;

void KTSetGameInterface(KTGameInterface* ui);
QFUserInterface* KTGameRoot();

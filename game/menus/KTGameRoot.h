#pragma once
// The in-game interface's root of the running mission, over which the pages a mission opens
// (dialogues, popups, questions) take their tinted copy of the screen and to which they give
// the pointer back. Null outside a mission or under an interface of another kind (the tests'
// silent one): such a page then runs on an interface of its manager's own.

class KTUserInterface;

KTUserInterface* KTGameInterfaceRoot();

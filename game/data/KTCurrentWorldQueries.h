#pragma once
// The world that KTWorldQueries::Set installed, null while the stand-in answers: the world swap
// takes it and puts it back (see game/level/KTCurrentLevel.h).

class KTWorldQueries;

KTWorldQueries* KTInstalledWorldQueries();

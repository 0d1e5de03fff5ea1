// The class-signature digest (MD5 of a class name) per name, beside OpenSSL's MD5 on the same
// names. The Ratio benchmark times both on the same batch, interleaved, and reports the
// throughput ours / OpenSSL: higher is better, 1.0 is as fast.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "game/app/KTArchive.h"

#ifdef MG_HAVE_OPENSSL
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/md5.h>
#endif

namespace {

// The longest name has 31 characters, so with MD5's padding each name fits in one 64-byte block:
// the benchmarks time one block plus setup per name, not bulk hashing.
const std::vector<std::string>& Names()
{
    // Built at the first call and shared by the benchmarks; later calls cost only the check that
    // it exists.
    static const std::vector<std::string> names = {
        "KTMessenger",           "KTGraphicConfig",
        "KTShortBriefings",      "KTElement",
        "KTElementActor",        "KTElementActorHuman",
        "KTElementActorNPC",     "KTElementActorCivilian",
        "KTElementActorPC",      "KTElementActorSoldier",
        "KTElementObjectMobile", "KTSequenceManager",
        "KTPathFinder",          "KTArtificialIntelligenceSoldier",
        "KTSoundSource",         "KTGame",
    };
    return names;
}

// One byte is enough to make the result observable, and OpenSsl returns the same byte, so both
// sides are reduced alike.
uint8_t Ours(const std::string& name) { return ComputeClassSignature(name).Digest()[0]; }

void BM_ClassSignature(benchmark::State& state)
{
    for (auto _ : state) {
        for (const std::string& name : Names()) benchmark::DoNotOptimize(Ours(name));
    }
    state.SetItemsProcessed(state.iterations() * int64_t(Names().size()));
}
BENCHMARK(BM_ClassSignature);

#ifdef MG_HAVE_OPENSSL
uint8_t OpenSsl(const std::string& name)
{
    unsigned char digest[MD5_DIGEST_LENGTH];
    // The digest goes into the caller's buffer; with a null pointer there OpenSSL would use a
    // static array of its own.
    MD5(reinterpret_cast<const unsigned char*>(name.data()), name.size(), digest);
    return digest[0];
}

void BM_OpenSslMd5(benchmark::State& state)
{
    for (auto _ : state) {
        for (const std::string& name : Names()) benchmark::DoNotOptimize(OpenSsl(name));
    }
    state.SetItemsProcessed(state.iterations() * int64_t(Names().size()));
}
BENCHMARK(BM_OpenSslMd5);

void BM_Ratio(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    // 200 rounds of 16 names put 3200 digests between two clock readings, so the cost of reading
    // the clock hardly weighs on a single name.
    constexpr int rounds = 200;
    double ours = 0, theirs = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        for (int r = 0; r < rounds; ++r)
            for (const std::string& name : Names()) benchmark::DoNotOptimize(Ours(name));
        const auto t1 = Clock::now();
        for (int r = 0; r < rounds; ++r)
            for (const std::string& name : Names()) benchmark::DoNotOptimize(OpenSsl(name));
        const auto t2 = Clock::now();
        ours += std::chrono::duration<double, std::nano>(t1 - t0).count();
        theirs += std::chrono::duration<double, std::nano>(t2 - t1).count();
    }
    const double names = double(state.iterations()) * rounds * double(Names().size());
    state.counters["ours_ns_per_name"] = ours / names;
    state.counters["openssl_ns_per_name"] = theirs / names;
    // Time per name is the inverse of throughput, hence theirs on top: 300 ns against our 150 ns
    // gives 2.0.
    state.counters["ratio"] = theirs / ours;
}
BENCHMARK(BM_Ratio);
#endif

}  // namespace

/*
 * Gives each span routine one public entry that forwards to the widest instruction set the
 * processor can run. The first call to an entry builds the list of usable sets and keeps its last
 * one, and later calls go straight through that pointer. The named functions and the tables of
 * function pointers both end in this one choice, while the list itself is handed out so that each
 * set can be run separately.
 */
#include "QFLibNG/QFSpanBlit.h"

#include "QFLibNG/QFPixelLanes.h"
#include "QFLibNG/QFSpanReference.h"

// The routines of wider instruction sets, each in a file of its own built for that set; null
// where the build has none.
const QFSpanRoutines* QFSpanRoutinesAvx2();
const QFSpanRoutines* QFSpanRoutinesAvx512();

namespace {

using namespace qfpixel;
#include "QFLibNG/QFSpanBlitKernels.h"

const QFSpanRoutines kBaseline = QF_SPAN_ROUTINE_SET("sse2");

struct Sets {
    const QFSpanRoutines* list[3];
    int count = 0;
    Sets()
    {
        // The baseline goes in unconditionally, so count is at least 1 and the index count - 1 in
        // Active stays valid.
        list[count++] = &kBaseline;
#if defined(__x86_64__) || defined(__i386__)
        // Fills in the processor data that __builtin_cpu_supports reads, so it comes before the
        // checks.
        __builtin_cpu_init();
        if (QFSpanRoutinesAvx2() && __builtin_cpu_supports("avx2")) list[count++] = QFSpanRoutinesAvx2();
        // Both features are required because 16-bit lane operations belong to BW, not F. Appending
        // the widest set last matters, as Active takes the last entry: with AVX2 but no AVX-512,
        // count is 2 and list[1] runs.
        if (QFSpanRoutinesAvx512() && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw"))
            list[count++] = QFSpanRoutinesAvx512();
#endif
    }
};

const Sets& TheSets()
{
    // Built on first use, so a call from another file's static initialiser still finds the list
    // filled.
    static const Sets sets;
    return sets;
}

const QFSpanRoutines& Active()
{
    static const QFSpanRoutines* const active = TheSets().list[TheSets().count - 1];
    return *active;
}

}  // namespace

const QFSpanRoutines* const* QFSpanRoutineSets(int& count)
{
    // The array has static storage and stays owned here; only the first count entries may be read.
    count = TheSets().count;
    return TheSets().list;
}

// The first index is the format, the second the scale: SpanTint565Half calls tint[0][2].
#define QF_SPAN_DISPATCH(name, member, args, ...)                    \
    void name##565(args) { Active().member[0][0](__VA_ARGS__); }     \
    void name##565x2(args) { Active().member[0][1](__VA_ARGS__); }   \
    void name##565Half(args) { Active().member[0][2](__VA_ARGS__); } \
    void name##555(args) { Active().member[1][0](__VA_ARGS__); }     \
    void name##555x2(args) { Active().member[1][1](__VA_ARGS__); }   \
    void name##555Half(args) { Active().member[1][2](__VA_ARGS__); }

// These lists must keep the parameter names and order of the matching QF_SPAN_..._ARGS; swapping
// source and mask, both const uint16_t pointers, would still compile.
#define QF_SHADE_CALL source, destination, width, height, sourceStep, destinationStep, level, marker
#define QF_MASK_CALL source, destination, mask, width, height, sourceStep, destinationStep, maskStep
#define QF_SELF_CALL source, destination, width, height, sourceStep, destinationStep
#define QF_TINT_CALL source, destination, destinationPitch, count, colour, level

QF_SPAN_DISPATCH(SpanShade, shade, QF_SPAN_SHADE_ARGS, QF_SHADE_CALL)
QF_SPAN_DISPATCH(SpanShadeKeyed, shadeKeyed, QF_SPAN_SHADE_ARGS, QF_SHADE_CALL)
QF_SPAN_DISPATCH(SpanAlphaMask, alphaMask, QF_SPAN_MASK_ARGS, QF_MASK_CALL)
QF_SPAN_DISPATCH(SpanDarkenMask, darkenMask, QF_SPAN_MASK_ARGS, QF_MASK_CALL)
QF_SPAN_DISPATCH(SpanBlendMask, blendMask, QF_SPAN_MASK_ARGS, QF_MASK_CALL)
QF_SPAN_DISPATCH(SpanBlendSelf, blendSelf, QF_SPAN_SELF_ARGS, QF_SELF_CALL)
QF_SPAN_DISPATCH(SpanTint, tint, QF_SPAN_TINT_ARGS, QF_TINT_CALL)

#define QF_SPAN_TABLE(name)                                                                \
    {                                                                                      \
        {name##565, name##565x2, name##565Half}, { name##555, name##555x2, name##555Half } \
    }

const QFSpanShadeRoutine QFSpanTables::shade[2][3] = QF_SPAN_TABLE(SpanShade);
// The tables hold the forwarding functions, not a set's own routines, so they need no processor
// check to be initialised.
const QFSpanShadeRoutine QFSpanTables::shadeKeyed[2][3] = QF_SPAN_TABLE(SpanShadeKeyed);
const QFSpanMaskRoutine QFSpanTables::alphaMask[2][3] = QF_SPAN_TABLE(SpanAlphaMask);
const QFSpanMaskRoutine QFSpanTables::darkenMask[2][3] = QF_SPAN_TABLE(SpanDarkenMask);
const QFSpanMaskRoutine QFSpanTables::blendMask[2][3] = QF_SPAN_TABLE(SpanBlendMask);
const QFSpanSelfRoutine QFSpanTables::blendSelf[2][3] = QF_SPAN_TABLE(SpanBlendSelf);
const QFSpanTintRoutine QFSpanTables::tint[2][3] = QF_SPAN_TABLE(SpanTint);

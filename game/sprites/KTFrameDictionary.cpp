/*
 * Derives brightened, tinted and shadow-free copies of one 16-bit colour table and keeps them
 * until that table changes. The Select methods build a copy when it is first needed and point
 * m_current at it; an empty vector means not built yet. Levels and tints start from the table as
 * read, so rounding does not add up from one to the next. A new shadow colour or a replaced table
 * drops the copies and makes the table as read current, so brightness or tint has to be selected
 * again.
 */
#include "game/sprites/KTFrameDictionary.h"

#include <algorithm>
#include <cmath>

KTFrameDictionary::KTFrameDictionary(std::vector<uint16_t> table, uint32_t checksum, bool converted555)
    : m_entryCount(static_cast<uint16_t>(table.size() / 4)),
      m_checksum(checksum),
      m_converted555(converted555)
{
    m_levels[AsReadLevel] = std::move(table);
    m_current = m_levels[AsReadLevel].data();
}

void KTFrameDictionary::SetShadowColour(uint16_t c)
{
    if (c != m_shadowValue) {
        for (uint16_t& v : m_levels[AsReadLevel]) {
            // With shadow value 31 and c 0x0841, an entry of 0x0841 becomes 0x0842 and one of 31
            // becomes 0x0841. In the other order the new shadows would be raised too.
            if (v == c) ++v;
            if (v == m_shadowValue) v = c;
        }
        m_shadowValue = c;
        // What was derived from the table holds the old shadow value: it is built again from
        // the new one when next selected.
        DropDerivedTables();
    }
    m_shadowApplied = true;
}

void KTFrameDictionary::ReplaceTable(std::vector<uint16_t> table)
{
    // Keeps the entry count, so codes checked against EntryCount still name an entry. The values
    // are stored as given: shadows must already carry the current shadow value, and keys the
    // current key.
    table.resize(m_levels[AsReadLevel].size());
    m_levels[AsReadLevel] = std::move(table);
    DropDerivedTables();
}

void KTFrameDictionary::DropDerivedTables()
{
    for (uint32_t i = 0; i < LevelCount; ++i)
        if (i != AsReadLevel) m_levels[i].clear();
    for (std::vector<uint16_t>& table : m_shadowless) table.clear();
    m_colourTint.clear();
    m_redTint.clear();
    // m_current may point into a table just cleared or replaced, so it is set anew here.
    m_current = m_levels[AsReadLevel].data();
    m_currentLevel = AsReadLevel;
}

void KTFrameDictionary::SelectBrightness(float brightness)
{
    // Callers pass 0 or more; anything below (or not a number) is the darkest level.
    const float scaled = std::min(32.0f * brightness, 31.0f);
    // Brightness 0.5 gives level 16 and 1.0 gives 31. The test also keeps negative values and NaN
    // out of the cast, which is undefined for them.
    const uint32_t level = scaled > 0.0f ? static_cast<uint32_t>(scaled) : 0;
    if (m_levels[level].empty()) m_levels[level] = BuildBrightness(float(level) / 32.0f);
    m_current = m_levels[level].data();
    m_currentLevel = level;
}

const uint16_t* KTFrameDictionary::CurrentWithoutShadow(uint16_t replacement)
{
    // Goes by m_currentLevel, which SelectTint leaves alone: after a tint this still gives the
    // last brightness level.
    std::vector<uint16_t>& table = m_shadowless[m_currentLevel];
    if (table.empty() || m_shadowlessReplacement[m_currentLevel] != replacement) {
        table = m_levels[m_currentLevel];
        std::replace(table.begin(), table.end(), m_shadowValue, replacement);
        m_shadowlessReplacement[m_currentLevel] = replacement;
    }
    return table.data();
}

void KTFrameDictionary::SelectTint(int32_t which, uint16_t colour, uint16_t red)
{
    if (which == 0) {
        if (m_colourTint.empty() || colour != m_tintColour) {
            m_colourTint = BuildTint(colour);
            m_tintColour = colour;
        }
        m_current = m_colourTint.data();
    } else if (which == 1) {
        // A different red has no effect until the derived tables are dropped.
        if (m_redTint.empty()) m_redTint = BuildTint(red);
        m_current = m_redTint.data();
    }
}

std::vector<uint16_t> KTFrameDictionary::BuildBrightness(float x) const
{
    // The factor is level / 8 - 1: level 16 gives 1 and level 24 gives 2, while levels up to 10
    // stay at 0.3 and those from 28 at 2.5.
    const float f = std::clamp(4.0f * x - 1.0f, 0.3f, 2.5f);
    std::vector<uint16_t> out = m_levels[AsReadLevel];
    auto scale = [f](uint32_t channel, uint32_t limit) {
        return std::min(static_cast<uint32_t>(float(channel) * f), limit);
    };
    for (uint16_t& v : out) {
        if (Kept(v)) continue;
        if (!m_converted555) {
            // At factor 2, 0x2104 has channels 4, 8 and 4, which become 8, 16 and 8, so 0x4208.
            const uint32_t r = scale((v & 0xF800u) >> 11, 31), g = scale((v & 0x07C0u) >> 5, 63),
                           b = scale(v & 0x1Fu, 31);
            v = static_cast<uint16_t>(((r << 11) & 0xF800u) | ((g << 5) & 0x07C0u) | (b & 0x1Fu));
        } else {
            const uint32_t r = scale((v & 0x7C00u) >> 10, 31), g = scale((v & 0x03C0u) >> 5, 31),
                           b = scale(v & 0x1Fu, 31);
            v = static_cast<uint16_t>(((r << 10) & 0x7C00u) | ((g << 5) & 0x03C0u) | (b & 0x1Fu));
        }
    }
    return out;
}

std::vector<uint16_t> KTFrameDictionary::BuildTint(uint16_t t) const
{
    std::vector<uint16_t> out = m_levels[AsReadLevel];
    for (uint16_t& v : out) {
        if (Kept(v)) continue;
        if (!m_converted555) {
            // The grey l is the mean of three 5-bit channels, and each tint channel is scaled by l
            // / 32. For 0x8410 l is 16, so the tint 0xF800 gives red 16 * 31 / 32 = 15, which
            // packs to 0x7800.
            const uint32_t l = (((v & 0xF800u) >> 11) + ((v & 0x07C0u) >> 6) + (v & 0x1Fu)) / 3;
            const uint32_t tr = (t & 0xF800u) >> 11, tg = (t & 0x07C0u) >> 5, tb = t & 0x1Fu;
            v = static_cast<uint16_t>((((l * tr) << 6) & 0xF800u) | ((l * tg) & 0x07C0u) |
                                      (((l * tb) >> 5) & 0x1Fu));
        } else {
            const uint32_t l = (((v & 0x7C00u) >> 10) + ((v & 0x03C0u) >> 5) + (v & 0x1Fu)) / 3;
            const uint32_t tr = (t & 0x7C00u) >> 10, tg = (t & 0x03E0u) >> 5, tb = t & 0x1Fu;
            v = static_cast<uint16_t>((((l * tr) << 5) & 0x7C00u) | ((l * tg) & 0x03C0u) |
                                      (((l * tb) >> 5) & 0x1Fu));
        }
    }
    return out;
}

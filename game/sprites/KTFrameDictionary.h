#pragma once
// One shared colour table of coded frames: entries of four 16-bit pixels, a code of a coded
// frame names one entry. Besides the table as read it keeps what drawing derives from it on
// demand: 32 brightness levels (level 16 is the table as read), a tint of any colour and a red
// tint. The shadow value marks shadow pixels in every table: 31 as read, the mission world's
// shadow colour once applied; keys and shadows are never brightened or tinted.

#include <array>
#include <cstdint>
#include <vector>

class KTFrameDictionary {
public:
    static constexpr uint16_t LevelCount = 32;
    static constexpr uint16_t AsReadLevel = 16;
    static constexpr uint16_t ColourKey565 = 0x07C0;
    static constexpr uint16_t ColourKey555 = 0x03E0;
    // 565 pure green, which a table turns into the colour key.
    static constexpr uint16_t PureGreen565 = 0x07E0;

    // The entries as read (4 x entry count values); checksum is the CRC-32 of their bytes. The
    // caller has replaced pure green and converted to 555 already.
    KTFrameDictionary(std::vector<uint16_t> table, uint32_t checksum, bool converted555);

    uint16_t EntryCount() const { return m_entryCount; }
    uint32_t Checksum() const { return m_checksum; }
    uint16_t ShadowValue() const { return m_shadowValue; }
    bool ShadowApplied() const { return m_shadowApplied; }
    bool Converted555() const { return m_converted555; }
    uint16_t ColourKey() const { return m_converted555 ? ColourKey555 : ColourKey565; }
    uint16_t TintColour() const { return m_tintColour; }
    // The table the next coded draw uses.
    const uint16_t* Current() const { return m_current; }
    const std::vector<uint16_t>& AsRead() const { return m_levels[AsReadLevel]; }
    const std::vector<uint16_t>& Level(uint32_t index) const { return m_levels[index]; }
    const std::vector<uint16_t>& ColourTint() const { return m_colourTint; }
    const std::vector<uint16_t>& RedTint() const { return m_redTint; }

    // Marks shadows with c from now on: in the table as read a value equal to c is raised by one
    // first, then the old shadow value becomes c. The same colour again changes nothing.
    void SetShadowColour(uint16_t c);
    // New entries for the table as read (as many as it has; the developer's recolouring): what
    // was derived from the old ones is built again when next selected.
    void ReplaceTable(std::vector<uint16_t> table);

    // Level trunc(min(32 b, 31)) becomes current, built on first use.
    void SelectBrightness(float brightness);
    // which 0: the tint of the colour (rebuilt when the colour changes); 1: the red tint, red as
    // packed for the screen (built once). Any other value changes nothing.
    void SelectTint(int32_t which, uint16_t colour, uint16_t red);
    // The current brightness level with every shadow value replaced, for draws that leave the
    // shadows out: kept per level and built again for another replacement or shadow colour, so
    // that such a draw is a plain copy of entries.
    const uint16_t* CurrentWithoutShadow(uint16_t replacement);

    std::vector<uint16_t> BuildBrightness(float x) const;
    std::vector<uint16_t> BuildTint(uint16_t t) const;

private:
    // Every table derived from the one as read dropped; that one is current again.
    void DropDerivedTables();
    bool Kept(uint16_t v) const { return v == ColourKey() || v == m_shadowValue; }

    uint16_t m_entryCount = 0;
    const uint16_t* m_current = nullptr;
    uint32_t m_checksum = 0;
    uint16_t m_shadowValue = 31;
    bool m_shadowApplied = false;
    bool m_converted555 = false;
    std::vector<uint16_t> m_colourTint;
    std::vector<uint16_t> m_redTint;
    std::array<std::vector<uint16_t>, LevelCount> m_levels;
    uint32_t m_currentLevel = AsReadLevel;
    std::array<std::vector<uint16_t>, LevelCount> m_shadowless;
    std::array<uint16_t, LevelCount> m_shadowlessReplacement{};
    uint16_t m_tintColour = 0;
};

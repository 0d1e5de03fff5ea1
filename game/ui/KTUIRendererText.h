#pragma once
// The campaign map's one-line labels: a black box between a top and a bottom picture (states 0
// and 1 of a two-state frame resource) with the text centred in it. The box sizes itself to the
// text and the font; the owning control moves it into place.

#include <cstdint>
#include <string>

#include "QFLibNG/QFUIRenderer.h"

class QFFont;

class KTUIRendererText : public QFUIRenderer {
public:
    KTUIRendererText();
    ~KTUIRendererText() override;

    // The font is not owned.
    void SetStyle(QFFont* font);
    // The id is kept whatever it is; false unless the resource has exactly two states.
    bool SetFramePictures(int32_t resource);
    void SetText(const std::u16string& text);
    // (0, 0) to the text's extent + 4 (at least the pictures' width) by the font's height + 4;
    // not valid without a text or a font.
    void FitBox();
    // On the back surface whatever the target; the state is not used. Always true.
    bool Draw(int32_t state);

    QFFont* Font() const { return m_font; }

private:
    QFFont* m_font = nullptr;
};

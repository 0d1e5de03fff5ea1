#pragma once
// What the short briefings need of a menu page to draw themselves on it: its fonts by name, a
// text push button and a value control made for it, and adding and taking out controls.

#include <cstdint>
#include <memory>
#include <string>

#include "QFLibNG/QFGeoBoundingBox2D.h"
#include "QFLibNG/QFGeoPoint2D.h"

class KTBriefingPage {
public:
    class Font {
    public:
        virtual ~Font() = default;
        virtual float GetHeight() const = 0;
    };
    class Control {
    public:
        virtual ~Control() = default;
    };
    class TextButton : public Control {
    public:
        // The same font in all four renderer states.
        virtual void SetFont(const Font* font) = 0;
        virtual void SetLayout(int32_t layout) = 0;
        // The height of the text as the renderer sets it.
        virtual float MeasureTextHeight() = 0;
        virtual void SetBox(const QFGeoBoundingBox2D& box) = 0;
    };
    class ValueControl : public Control {
    public:
        virtual float GetHeight() const = 0;
        virtual void MoveTo(const QFGeoPoint2D& topLeft) = 0;
        virtual void SetValue(int32_t value) = 0;
    };

    virtual ~KTBriefingPage() = default;

    // Null when the page has no font of that name.
    virtual const Font* GetFont(const std::string& name) = 0;
    virtual std::unique_ptr<TextButton> CreateTextButton(const std::u16string& text,
                                                         const QFGeoBoundingBox2D& box) = 0;
    // A control holding one value, drawn with the control picture.
    virtual std::unique_ptr<ValueControl> CreateValueControl(uint32_t picture) = 0;
    virtual void AddChild(Control& control) = 0;
    virtual void RemoveChild(Control& control) = 0;
};

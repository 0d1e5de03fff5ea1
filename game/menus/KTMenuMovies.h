#pragma once
// The movies page: the campaign's four videos replayed, each unlocked by the campaign's
// progress (the intro always, a side's short once that side is complete, the outro once both
// are), and a back button.

#include <cstdint>

#include "game/ui/KTMenuKeyboardPage.h"
#include "game/ui/KTMenuStaticText.h"
#include "game/ui/KTMenuTextButton.h"

class QFUserInterface;

class KTMenuMovies : public KTMenuKeyboardPage {
public:
    static constexpr int32_t kBackground = 273;
    static constexpr uint16_t kFill = 0;
    static constexpr int32_t kButtonPicture = 167;
    static constexpr int32_t kBackText = 15, kTitleText = 2;
    // The movie buttons in their order on the page: intro, outro, second short, first short.
    enum Movie : int32_t { Intro, Outro, SecondShort, FirstShort, kMovies };
    static constexpr int32_t kMoviePictures[kMovies] = {396, 397, 398, 399};

    explicit KTMenuMovies(KTMenuManager* manager);
    ~KTMenuMovies() override;

    static void Run(QFUserInterface* owner);

    bool Build();
    void OnMessage(const QFUIMessage& message) override;

    KTMenuTextButton& BackButton() { return m_back; }
    KTMenuTextButton& MovieButton(int32_t movie) { return m_movies[movie]; }
    // The video of a movie button, by its name after the cinematics folder.
    static const char* VideoName(int32_t movie);

private:
    KTMenuButton m_title;
    KTMenuTextButton m_back;
    KTMenuTextButton m_movies[kMovies];
};

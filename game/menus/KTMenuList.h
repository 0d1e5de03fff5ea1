#pragma once
// The savegame list: the one page through which the player picks a slot of the current profile
// to load (mode 1) or to save into (mode 0). Loading shows the selected slot's thumbnail; saving
// takes a description. The page loads and writes no game: Run hands back the code and the slot
// and the caller acts on them. Deleting a slot (after a question) removes its own files only.

#include <cstdint>
#include <string>

#include "game/ui/KTMenuKeyboardPage.h"
#include "game/ui/KTMenuListBox.h"
#include "game/ui/KTMenuPair.h"
#include "game/ui/KTMenuStateWidget.h"
#include "game/ui/KTMenuTextButton.h"
#include "game/ui/KTWidgetEditField.h"

class KTPlayerProfile;
class KTSaveGame;
class QFUserInterface;

class KTMenuList : public KTMenuKeyboardPage {
public:
    enum Mode : uint8_t { Save = 0, Load = 1 };
    // What Run hands back.
    enum Answer : int32_t { None = 0, LoadSlot = 7, SaveSlot = 8 };
    // The page's own result: nothing chosen until a slot is.
    enum Result : int32_t { ChosenToLoad = 0, ChosenToSave = 1, NothingChosen = 2 };

    static constexpr int32_t kBackground = 275;
    static constexpr uint16_t kFill = 0;
    static constexpr int32_t kButtonPicture = 167;
    static constexpr int32_t kListPicture = 278;
    static constexpr int32_t kThumbnailPicture = 392;
    static constexpr int32_t kQuestionPicture = 252;
    static constexpr int32_t kLoadText = 10, kSaveText = 11, kDeleteText = 8, kBackText = 16;
    static constexpr int32_t kDeleteQuestion = 36, kOverwriteQuestion = 37;
    static constexpr size_t kMaxDescription = 45;

    KTMenuList(KTMenuManager* manager, uint8_t mode);
    ~KTMenuList() override;

    // Over the owner's interface on a manager of its own; {0, none} when the player backed out.
    static KTMenuPair Run(QFUserInterface* owner, uint8_t mode);

    // False when the page window cannot be made.
    bool Build();
    void OnMessage(const QFUIMessage& message) override;

    void FillList();
    void Accept();
    void Delete();
    void UpdateButtons();
    void OnEditChanged();
    void UpdateThumbnail();

    int32_t GetResultCode() const { return m_result; }
    KTSaveGame* GetChosenSlot() const { return m_chosen; }

    KTMenuTextButton& OkButton() { return m_ok; }
    KTMenuTextButton& DeleteButton() { return m_delete; }
    KTMenuTextButton& BackButton() { return m_back; }
    KTWidgetEditField& Description() { return m_description; }
    KTMenuListBox& List() { return m_list; }
    KTMenuPicture& Thumbnail() { return m_thumbnail; }
    int32_t GetThumbnailSurface() const { return m_thumbnailSurface; }

private:
    KTSaveGame* SelectedSlot() const;
    void FreeThumbnail();

    KTMenuTextButton m_ok;
    KTMenuTextButton m_delete;
    KTMenuTextButton m_back;
    KTWidgetEditField m_description;
    KTMenuListBox m_list;
    KTMenuPicture m_thumbnail;
    KTPlayerProfile* m_profile = nullptr;
    uint8_t m_mode = Load;
    int32_t m_result = NothingChosen;
    KTSaveGame* m_chosen = nullptr;
    int32_t m_thumbnailSurface = -1;
};

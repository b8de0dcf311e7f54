#include "dvd/DVDMenuBuildInput.h"

#include "dvd/DVDMenuPageMgr.h"

namespace dvd {

namespace {

TDVDBuildItem ItemOf(TDVDMenuItem* Item) {
    TDVDBuildItem r;
    r.Enabled = Item->Enabled();
    r.Visible = Item->Visible();
    r.Bounds = Item->GetRotatedBounds();
    if (!r.Enabled || !r.Visible) return r; // added to nothing: no pictures needed
    r.Picture = Item->SaveToStream();
    if (auto* frame = dynamic_cast<TDVDMenuFrame*>(Item)) {
        r.Kind = TDVDBuildItemKind::Frame;
        r.FramePicture = frame->SaveFrameToStream();
        r.TitleFile = frame->TitleFile;
        r.TitleNumber = frame->TitleNumber();
    } else if (auto* button = dynamic_cast<TDVDMenuButton*>(Item)) {
        r.ButtonKind = button->ButtonKind;
    }
    return r;
}

} // namespace

TDVDBuildInput DVDBuildInputFromPages(TDVDMenuPageMgr& Mgr) {
    TDVDBuildInput in;
    in.HasMenu = Mgr.HasMenu();
    in.MenuBackMusic = Mgr.MenuBackMusic();
    in.MusicLength = Mgr.MusicLength;
    in.FocusColor = Mgr.FocusColor();
    in.PressColor = Mgr.PressColor();
    for (int32_t i = 0; i < Mgr.TitleFiles().Count(); ++i)
        in.TitleFiles.push_back(Mgr.TitleFiles().Strings(i));
    for (TDVDMenuPage* page : Mgr.Pages()) {
        TDVDBuildPage p;
        p.Kind = page->Kind;
        p.PageWidth = page->PageWidth();
        p.PageHeight = page->PageHeight();
        p.Picture = page->RenderPageToStream(false);
        for (TDVDMenuItem* item : page->Items)
            if (item->Kind == TDVDMenuItemKind::Frame || item->Kind == TDVDMenuItemKind::Button)
                p.Items.push_back(ItemOf(item));
        in.Pages.push_back(std::move(p));
    }
    return in;
}

} // namespace dvd

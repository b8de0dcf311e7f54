// The header control: a row of column buttons with dividers that the mouse drags. Tracking,
// clicks and reordering are told to the parent with their veto points: HDN_BEGINTRACK refuses a
// drag, HDN_TRACK stops one, HDN_ENDTRACK and HDN_ITEMCHANGING refuse the new width.
#include <algorithm>
#include <memory>
#include <vector>

#include "vcl/ComCtlImpl.h"
#include "vcl/ImgList.h"

namespace comctl {
namespace {

constexpr int DividerZone = 4;

struct THeaderItem {
    std::string Text;
    int Width = 50;
    int Fmt = HDF_LEFT | HDF_STRING;
    LPARAM Param = 0;
    int Image = -1;
};

enum class TMode { None, Press, Track, Drag };

struct THeader {
    explicit THeader(HWND W) : Wnd(W) {}
    HWND Wnd = nullptr;
    HFONT Font = nullptr;
    TCustomImageList* Images = nullptr;
    std::vector<THeaderItem> Items;
    std::vector<int> Order; // display position -> item index
    TMode Mode = TMode::None;
    int Item = -1;       // the pressed, tracked or dragged item
    bool Inside = false; // the mouse is still on the pressed item
    int StartX = 0, StartWidth = 0;
    int Hot = -1;
    bool Tracking = false; // mouse-leave asked for

    DWORD Style() const { return static_cast<DWORD>(GetWindowLong(Wnd, GWL_STYLE)); }
    bool Valid(int i) const { return i >= 0 && i < static_cast<int>(Items.size()); }

    RECT ItemRect(int Index) const {
        RECT c;
        GetClientRect(Wnd, &c);
        int x = 0;
        for (int idx : Order) {
            if (idx == Index) return RECT{x, 0, x + Items[idx].Width, c.Bottom};
            x += Items[idx].Width;
        }
        return RECT{};
    }

    // The item under a point and where on it (HHT_ flags).
    int HitTest(POINT P, UINT& Flags) const {
        RECT c;
        GetClientRect(Wnd, &c);
        Flags = 0;
        if (P.Y < 0) Flags |= HHT_ABOVE;
        if (P.Y >= c.Bottom) Flags |= HHT_BELOW;
        if (P.X < 0) Flags |= HHT_TOLEFT;
        if (P.X >= c.Right) Flags |= HHT_TORIGHT;
        if (Flags) return -1;
        int x = 0, found = -1;
        // A divider belongs to the item on its left; the last one wins for zero-width items.
        for (int idx : Order) {
            int right = x + Items[idx].Width;
            if (std::abs(P.X - right) <= DividerZone / 2 + 1) found = idx;
            x = right;
        }
        if (found >= 0) {
            Flags = Items[found].Width == 0 ? HHT_ONDIVOPEN : HHT_ONDIVIDER;
            return found;
        }
        x = 0;
        for (int idx : Order) {
            if (P.X >= x && P.X < x + Items[idx].Width) {
                Flags = HHT_ONHEADER;
                return idx;
            }
            x += Items[idx].Width;
        }
        Flags = HHT_NOWHERE;
        return -1;
    }

    LRESULT NotifyItem(UINT Code, int Index, HDITEM* Item = nullptr, int Button = 0) {
        NMHEADER nm;
        nm.iItem = Index;
        nm.iButton = Button;
        nm.pitem = Item;
        return Notify(Wnd, Code, &nm.hdr);
    }

    void FillItem(int Index, HDITEM& H) const {
        const THeaderItem& it = Items[Index];
        if (H.mask & HDI_WIDTH) H.cxy = it.Width;
        if (H.mask & HDI_FORMAT) H.fmt = it.Fmt;
        if (H.mask & HDI_LPARAM) H.lParam = it.Param;
        if (H.mask & HDI_IMAGE) H.iImage = it.Image;
        if (H.mask & HDI_ORDER) H.iOrder = OrderOf(Index);
        if ((H.mask & HDI_TEXT) && H.pszText && H.pszText != LPSTR_TEXTCALLBACK)
            CopyText(it.Text, H.pszText, H.cchTextMax);
    }

    int OrderOf(int Index) const {
        auto p = std::find(Order.begin(), Order.end(), Index);
        return p == Order.end() ? -1 : static_cast<int>(p - Order.begin());
    }

    // HDM_SETITEM and the width a drag leaves: asks, applies, tells.
    bool SetItem(int Index, const HDITEM& H) {
        if (!Valid(Index)) return false;
        HDITEM copy = H;
        if (NotifyItem(HDN_ITEMCHANGING, Index, &copy) != 0) return false;
        THeaderItem& it = Items[Index];
        if (H.mask & HDI_WIDTH) it.Width = std::max(0, H.cxy);
        if (H.mask & HDI_FORMAT) it.Fmt = H.fmt;
        if (H.mask & HDI_LPARAM) it.Param = H.lParam;
        if (H.mask & HDI_IMAGE) it.Image = H.iImage;
        if (H.mask & HDI_TEXT) it.Text = TextOf(H.pszText);
        if ((H.mask & HDI_ORDER) && H.iOrder >= 0 && H.iOrder < static_cast<int>(Order.size())) {
            Order.erase(Order.begin() + OrderOf(Index));
            Order.insert(Order.begin() + H.iOrder, Index);
        }
        InvalidateRect(Wnd, nullptr, TRUE);
        NotifyItem(HDN_ITEMCHANGED, Index, &copy);
        return true;
    }

    int Insert(int Index, const HDITEM& H) {
        int n = static_cast<int>(Items.size());
        Index = std::clamp(Index, 0, n);
        THeaderItem it;
        if (H.mask & HDI_WIDTH) it.Width = std::max(0, H.cxy);
        if (H.mask & HDI_FORMAT) it.Fmt = H.fmt;
        if (H.mask & HDI_LPARAM) it.Param = H.lParam;
        if (H.mask & HDI_IMAGE) it.Image = H.iImage;
        if (H.mask & HDI_TEXT) it.Text = TextOf(H.pszText);
        Items.insert(Items.begin() + Index, it);
        for (int& o : Order)
            if (o >= Index) ++o;
        int pos = (H.mask & HDI_ORDER) ? std::clamp(H.iOrder, 0, n) : n;
        if (!(H.mask & HDI_ORDER)) {
            // Without an order the item stands after the item before it in index order.
            pos = Index == 0 ? 0 : OrderOf(Index - 1) + 1;
        }
        Order.insert(Order.begin() + pos, Index);
        InvalidateRect(Wnd, nullptr, TRUE);
        return Index;
    }

    bool Delete(int Index) {
        if (!Valid(Index)) return false;
        Items.erase(Items.begin() + Index);
        Order.erase(Order.begin() + OrderOf(Index));
        for (int& o : Order)
            if (o > Index) --o;
        if (Item == Index) Mode = TMode::None;
        InvalidateRect(Wnd, nullptr, TRUE);
        return true;
    }

    void Paint(HDC DC) {
        RECT c;
        GetClientRect(Wnd, &c);
        TSelect sf(DC, UsedFont(Font));
        FillSolid(DC, c, GetSysColor(COLOR_BTNFACE));
        SetBkMode(DC, TRANSPARENT);
        int x = 0;
        for (int idx : Order) {
            const THeaderItem& it = Items[idx];
            RECT r{x, 0, x + it.Width, c.Bottom};
            x = r.Right;
            if (r.Right <= r.Left) continue;
            if (it.Fmt & HDF_OWNERDRAW) {
                DRAWITEMSTRUCT d;
                d.CtlType = ODT_HEADER;
                d.CtlID = static_cast<UINT>(GetWindowLong(Wnd, GWL_ID));
                d.itemID = static_cast<UINT>(idx);
                d.itemAction = ODA_DRAWENTIRE;
                d.itemState = (Mode == TMode::Press && Item == idx && Inside) ? ODS_SELECTED : 0;
                d.hwndItem = Wnd;
                d.hDC = DC;
                d.rcItem = r;
                d.itemData = static_cast<UINT_PTR>(it.Param);
                SendMessage(GetParent(Wnd), WM_DRAWITEM, d.CtlID, reinterpret_cast<LPARAM>(&d));
                continue;
            }
            bool down = Mode == TMode::Press && Item == idx && Inside;
            RECT e = r;
            DrawEdge(DC, &e, down ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
            RECT t{r.Left + 6 + (down ? 1 : 0), r.Top + (down ? 1 : 0), r.Right - 6, r.Bottom};
            if (it.Fmt & (HDF_SORTUP | HDF_SORTDOWN)) {
                RECT a{t.Right - 10, t.Top, t.Right, t.Bottom};
                DrawArrow(DC, a, (it.Fmt & HDF_SORTUP) ? TArrow::Up : TArrow::Down,
                          GetSysColor(COLOR_BTNSHADOW));
                t.Right -= 14;
            }
            if (Images && it.Image >= 0 && it.Image < Images->Count()) {
                TCanvas canvas;
                TCanvasOnDC on(canvas, DC);
                Images->Draw(&canvas, t.Left, (t.Top + t.Bottom - Images->Height()) / 2, it.Image);
                t.Left += Images->Width() + 4;
            }
            SetTextColor(DC, GetSysColor(COLOR_BTNTEXT));
            UINT just = (it.Fmt & HDF_JUSTIFYMASK) == HDF_RIGHT    ? DT_RIGHT
                        : (it.Fmt & HDF_JUSTIFYMASK) == HDF_CENTER ? DT_CENTER
                                                                   : DT_LEFT;
            DrawText(DC, it.Text, &t, just | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
        }
        if (x < c.Right) {
            RECT rest{x, 0, c.Right + 2, c.Bottom};
            DrawEdge(DC, &rest, EDGE_RAISED, BF_RECT);
        }
    }

    // ---- Mouse ------------------------------------------------------------------------------

    void ButtonDown(POINT P, bool Double) {
        UINT flags;
        int idx = HitTest(P, flags);
        if (idx < 0) return;
        if (flags & (HHT_ONDIVIDER | HHT_ONDIVOPEN)) {
            if (Double) {
                NotifyItem(HDN_DIVIDERDBLCLICK, idx);
                return;
            }
            HDITEM h;
            h.mask = HDI_WIDTH;
            h.cxy = Items[idx].Width;
            if (NotifyItem(HDN_BEGINTRACK, idx, &h) != 0) return; // refused
            Mode = TMode::Track;
            Item = idx;
            StartX = P.X;
            StartWidth = Items[idx].Width;
            SetCapture(Wnd);
            return;
        }
        if (Double) {
            NotifyItem(HDN_ITEMDBLCLICK, idx);
            return;
        }
        if (!(Style() & (HDS_BUTTONS | HDS_DRAGDROP))) return;
        Mode = TMode::Press;
        Item = idx;
        Inside = true;
        StartX = P.X;
        SetCapture(Wnd);
        InvalidateRect(Wnd, nullptr, TRUE);
    }

    void Move(POINT P) {
        if (Mode == TMode::None && !Tracking) Tracking = AskMouseLeave(Wnd);
        if (Mode == TMode::Track && Valid(Item)) {
            HDITEM h;
            h.mask = HDI_WIDTH;
            h.cxy = std::max(0, StartWidth + P.X - StartX);
            if (NotifyItem(HDN_TRACK, Item, &h) != 0) {
                EndTrack(false);
                return;
            }
            if (Style() & HDS_FULLDRAG) {
                SetItem(Item, h);
            } else if (Items[Item].Width != h.cxy) {
                Items[Item].Width = h.cxy; // shown while dragging, told at the end
                InvalidateRect(Wnd, nullptr, TRUE);
            }
            return;
        }
        if (Mode == TMode::Press && Valid(Item)) {
            if ((Style() & HDS_DRAGDROP) && std::abs(P.X - StartX) > GetSystemMetrics(SM_CXDRAG)) {
                if (NotifyItem(HDN_BEGINDRAG, Item) == 0) {
                    Mode = TMode::Drag;
                    return;
                }
            }
            RECT r = ItemRect(Item);
            bool in = PtIn(r, P);
            if (in != Inside) {
                Inside = in;
                InvalidateRect(Wnd, &r, TRUE);
            }
            return;
        }
        if (Style() & HDS_HOTTRACK) {
            UINT flags;
            int idx = HitTest(P, flags);
            if (!(flags & HHT_ONHEADER)) idx = -1;
            if (idx != Hot) {
                Hot = idx;
                InvalidateRect(Wnd, nullptr, TRUE);
            }
        }
    }

    void ButtonUp(POINT P) {
        if (Mode == TMode::Track) {
            EndTrack(true);
            return;
        }
        if (Mode == TMode::Drag && Valid(Item)) {
            int pos = 0, x = 0;
            for (int idx : Order) {
                if (P.X < x + Items[idx].Width / 2) break;
                x += Items[idx].Width;
                ++pos;
            }
            int from = OrderOf(Item);
            if (pos > from) --pos;
            pos = std::clamp(pos, 0, static_cast<int>(Order.size()) - 1);
            HDITEM h;
            h.mask = HDI_ORDER;
            h.iOrder = pos;
            int item = Item;
            Mode = TMode::None;
            // As the system's header: the column moves before the mouse is let go.
            if (NotifyItem(HDN_ENDDRAG, item, &h) == 0 && pos != from) SetItem(item, h);
            ReleaseCapture();
            InvalidateRect(Wnd, nullptr, TRUE);
            return;
        }
        if (Mode == TMode::Press) {
            int item = Item;
            bool inside = Inside;
            Mode = TMode::None;
            ReleaseCapture();
            InvalidateRect(Wnd, nullptr, TRUE);
            if (inside && (Style() & HDS_BUTTONS)) NotifyItem(HDN_ITEMCLICK, item);
        }
    }

    // Ends a divider drag: Accept gives the new width to the parent's veto (HDN_ENDTRACK),
    // otherwise the width goes back to where it was.
    void EndTrack(bool Accept) {
        if (Mode != TMode::Track) return;
        Mode = TMode::None;
        int item = Item;
        if (GetCapture() == Wnd) ReleaseCapture();
        if (!Valid(item)) return;
        bool fullDrag = (Style() & HDS_FULLDRAG) != 0;
        int width = Items[item].Width;
        HDITEM h;
        h.mask = HDI_WIDTH;
        h.cxy = Accept ? width : StartWidth;
        bool keep = NotifyItem(HDN_ENDTRACK, item, &h) == 0 && Accept;
        if (!Valid(item)) return;
        HDITEM w;
        w.mask = HDI_WIDTH;
        if (keep && !fullDrag && width != StartWidth) {
            // Shown while dragging, told only now.
            Items[item].Width = StartWidth;
            w.cxy = width;
            SetItem(item, w);
        } else if (!keep && Items[item].Width != StartWidth) {
            if (fullDrag) {
                w.cxy = StartWidth;
                SetItem(item, w);
            } else {
                Items[item].Width = StartWidth;
            }
        }
        InvalidateRect(Wnd, nullptr, TRUE);
    }

    LRESULT Proc(UINT Msg, WPARAM WParam, LPARAM LParam) {
        POINT pt{GET_X_LPARAM(LParam), GET_Y_LPARAM(LParam)};
        switch (Msg) {
        case HDM_GETITEMCOUNT:
            return static_cast<LRESULT>(Items.size());
        case HDM_INSERTITEM:
            return LParam ? Insert(static_cast<int>(WParam), *reinterpret_cast<HDITEM*>(LParam)) : -1;
        case HDM_DELETEITEM:
            return Delete(static_cast<int>(WParam));
        case HDM_GETITEM:
            if (!LParam || !Valid(static_cast<int>(WParam))) return FALSE;
            FillItem(static_cast<int>(WParam), *reinterpret_cast<HDITEM*>(LParam));
            return TRUE;
        case HDM_SETITEM:
            return LParam && SetItem(static_cast<int>(WParam), *reinterpret_cast<HDITEM*>(LParam));
        case HDM_LAYOUT: {
            auto* l = reinterpret_cast<HDLAYOUT*>(LParam);
            if (!l || !l->prc || !l->pwpos) return FALSE;
            int h = (Style() & HDS_HIDDEN) ? 0 : FontHeight(Font) + 8;
            *l->pwpos =
                WINDOWPOS{Wnd, nullptr, l->prc->Left, l->prc->Top, l->prc->Right - l->prc->Left, h, 0};
            l->prc->Top += h;
            return TRUE;
        }
        case HDM_HITTEST: {
            auto* h = reinterpret_cast<HDHITTESTINFO*>(LParam);
            if (!h) return -1;
            h->iItem = HitTest(h->pt, h->flags);
            return h->iItem;
        }
        case HDM_GETITEMRECT:
            if (!LParam || !Valid(static_cast<int>(WParam))) return FALSE;
            *reinterpret_cast<RECT*>(LParam) = ItemRect(static_cast<int>(WParam));
            return TRUE;
        case HDM_ORDERTOINDEX:
            return WParam < Order.size() ? Order[WParam] : static_cast<LRESULT>(WParam);
        case HDM_GETORDERARRAY:
            if (!LParam || WParam != Order.size()) return FALSE;
            std::copy(Order.begin(), Order.end(), reinterpret_cast<int*>(LParam));
            return TRUE;
        case HDM_SETORDERARRAY: {
            if (!LParam || WParam != Order.size()) return FALSE;
            auto* a = reinterpret_cast<const int*>(LParam);
            std::vector<int> o(a, a + WParam), check = o;
            std::sort(check.begin(), check.end());
            for (size_t i = 0; i < check.size(); ++i)
                if (check[i] != static_cast<int>(i)) return FALSE;
            Order = o;
            InvalidateRect(Wnd, nullptr, TRUE);
            return TRUE;
        }
        case HDM_SETIMAGELIST: {
            auto* old = Images;
            Images = reinterpret_cast<TCustomImageList*>(LParam);
            return reinterpret_cast<LRESULT>(old);
        }
        case HDM_GETIMAGELIST:
            return reinterpret_cast<LRESULT>(Images);
        case WM_SETFONT:
            Font = reinterpret_cast<HFONT>(WParam);
            if (LParam) InvalidateRect(Wnd, nullptr, TRUE);
            return 0;
        case WM_GETFONT:
            return reinterpret_cast<LRESULT>(Font);
        case WM_ERASEBKGND:
            return 1;
        case WM_PAINT:
        case WM_PRINTCLIENT: {
            TPaintDC dc(Wnd, Msg == WM_PRINTCLIENT ? WParam : WParam);
            if (dc.DC()) Paint(dc.DC());
            return 0;
        }
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            ButtonDown(pt, Msg == WM_LBUTTONDBLCLK);
            return 0;
        case WM_MOUSEMOVE:
            Move(pt);
            return 0;
        case WM_LBUTTONUP:
            ButtonUp(pt);
            return 0;
        case WM_RBUTTONUP:
            Notify(Wnd, NM_RCLICK);
            return 0;
        case WM_MOUSELEAVE:
            Tracking = false;
            if (Hot != -1) {
                Hot = -1;
                InvalidateRect(Wnd, nullptr, TRUE);
            }
            return 0;
        case WM_CAPTURECHANGED:
            if (reinterpret_cast<HWND>(LParam) != Wnd) {
                if (Mode == TMode::Track) EndTrack(false);
                if (Mode != TMode::None) {
                    Mode = TMode::None;
                    InvalidateRect(Wnd, nullptr, TRUE);
                }
            }
            return 0;
        case WM_KEYDOWN:
            if (WParam == VK_ESCAPE && Mode == TMode::Track) EndTrack(false);
            return 0;
        case WM_SETCURSOR: {
            POINT p;
            GetCursorPos(&p);
            ScreenToClient(Wnd, &p);
            UINT flags;
            if (Mode == TMode::Track ||
                (HitTest(p, flags) >= 0 && (flags & (HHT_ONDIVIDER | HHT_ONDIVOPEN)))) {
                SetCursor(LoadCursor(nullptr, MAKEINTATOM(static_cast<ATOM>(IDC_SIZEWE))));
                return TRUE;
            }
            break;
        }
        default:
            break;
        }
        return DefWindowProc(Wnd, Msg, WParam, LParam);
    }
};

} // namespace

void RegisterHeaderClass() {
    RegisterControlClass(WC_HEADER, CALLBACK_ControlProc<THeader>, CS_HREDRAW);
}

} // namespace comctl

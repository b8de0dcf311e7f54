#pragma once
// The standard controls' interface: window class names, styles, the messages a program sends
// them (LVM_, HDM_, TCM_, TB_) and the notifications they send their parent (WM_NOTIFY codes),
// each with its record. Texts are UTF-8; a text the control asks for later is
// LPSTR_TEXTCALLBACK. Records passed with a message stay the caller's; a text pointer the
// control hands out lives until the next message to that control.
#include "win/WinApi.h"

extern "C" {
// Registers the standard controls' window classes (once; later calls do nothing). The image
// lists these controls take (LVM_SETIMAGELIST and the like) are the framework's
// TCustomImageList objects.
void InitCommonControls();
}

constexpr const char* WC_LISTVIEW = "SysListView32";
constexpr const char* WC_HEADER = "SysHeader32";
constexpr const char* WC_TABCONTROL = "SysTabControl32";
constexpr const char* TOOLBARCLASSNAME = "ToolbarWindow32";

inline char* const LPSTR_TEXTCALLBACK = reinterpret_cast<char*>(static_cast<intptr_t>(-1));
constexpr int I_IMAGECALLBACK = -1, I_IMAGENONE = -2;
constexpr int I_GROUPIDCALLBACK = -1, I_GROUPIDNONE = -2;
constexpr COLORREF CLR_NONE = 0xFFFFFFFF, CLR_DEFAULT = 0xFF000000;

// ---- Notification codes common to all controls --------------------------------------------
constexpr UINT NM_FIRST = 0;
constexpr UINT NM_OUTOFMEMORY = NM_FIRST - 1, NM_CLICK = NM_FIRST - 2, NM_DBLCLK = NM_FIRST - 3,
               NM_RETURN = NM_FIRST - 4, NM_RCLICK = NM_FIRST - 5, NM_RDBLCLK = NM_FIRST - 6,
               NM_SETFOCUS = NM_FIRST - 7, NM_KILLFOCUS = NM_FIRST - 8, NM_CUSTOMDRAW = NM_FIRST - 12,
               NM_HOVER = NM_FIRST - 13, NM_NCHITTEST = NM_FIRST - 14, NM_KEYDOWN = NM_FIRST - 15,
               NM_RELEASEDCAPTURE = NM_FIRST - 16, NM_SETCURSOR = NM_FIRST - 17, NM_CHAR = NM_FIRST - 18;

// ---- Custom draw ------------------------------------------------------------------------------
constexpr DWORD CDDS_PREPAINT = 0x1, CDDS_POSTPAINT = 0x2, CDDS_PREERASE = 0x3, CDDS_POSTERASE = 0x4,
                CDDS_ITEM = 0x10000, CDDS_ITEMPREPAINT = CDDS_ITEM | CDDS_PREPAINT,
                CDDS_ITEMPOSTPAINT = CDDS_ITEM | CDDS_POSTPAINT,
                CDDS_ITEMPREERASE = CDDS_ITEM | CDDS_PREERASE,
                CDDS_ITEMPOSTERASE = CDDS_ITEM | CDDS_POSTERASE, CDDS_SUBITEM = 0x20000;
constexpr LRESULT CDRF_DODEFAULT = 0x0, CDRF_NEWFONT = 0x2, CDRF_SKIPDEFAULT = 0x4, CDRF_DOERASE = 0x8,
                  CDRF_NOTIFYPOSTPAINT = 0x10, CDRF_NOTIFYITEMDRAW = 0x20, CDRF_NOTIFYSUBITEMDRAW = 0x20,
                  CDRF_NOTIFYPOSTERASE = 0x40, CDRF_SKIPPOSTPAINT = 0x100;
constexpr UINT CDIS_SELECTED = 0x1, CDIS_GRAYED = 0x2, CDIS_DISABLED = 0x4, CDIS_CHECKED = 0x8,
               CDIS_FOCUS = 0x10, CDIS_DEFAULT = 0x20, CDIS_HOT = 0x40, CDIS_MARKED = 0x80,
               CDIS_INDETERMINATE = 0x100, CDIS_SHOWKEYBOARDCUES = 0x200, CDIS_DROPHILITED = 0x1000;

struct NMCUSTOMDRAW {
    NMHDR hdr;
    DWORD dwDrawStage = 0;
    HDC hdc = nullptr;
    RECT rc;
    UINT_PTR dwItemSpec = 0;
    UINT uItemState = 0;
    LPARAM lItemlParam = 0;
};

// ---- List view --------------------------------------------------------------------------------
constexpr DWORD LVS_ICON = 0x0, LVS_REPORT = 0x1, LVS_SMALLICON = 0x2, LVS_LIST = 0x3, LVS_TYPEMASK = 0x3,
                LVS_SINGLESEL = 0x4, LVS_SHOWSELALWAYS = 0x8, LVS_SORTASCENDING = 0x10,
                LVS_SORTDESCENDING = 0x20, LVS_SHAREIMAGELISTS = 0x40, LVS_NOLABELWRAP = 0x80,
                LVS_AUTOARRANGE = 0x100, LVS_EDITLABELS = 0x200, LVS_OWNERDRAWFIXED = 0x400,
                LVS_ALIGNTOP = 0x0, LVS_ALIGNLEFT = 0x800, LVS_OWNERDATA = 0x1000, LVS_NOSCROLL = 0x2000,
                LVS_NOCOLUMNHEADER = 0x4000, LVS_NOSORTHEADER = 0x8000;
constexpr DWORD LVS_EX_GRIDLINES = 0x1, LVS_EX_SUBITEMIMAGES = 0x2, LVS_EX_CHECKBOXES = 0x4,
                LVS_EX_TRACKSELECT = 0x8, LVS_EX_HEADERDRAGDROP = 0x10, LVS_EX_FULLROWSELECT = 0x20,
                LVS_EX_ONECLICKACTIVATE = 0x40, LVS_EX_TWOCLICKACTIVATE = 0x80, LVS_EX_FLATSB = 0x100,
                LVS_EX_INFOTIP = 0x400, LVS_EX_UNDERLINEHOT = 0x800, LVS_EX_UNDERLINECOLD = 0x1000,
                LVS_EX_MULTIWORKAREAS = 0x2000, LVS_EX_LABELTIP = 0x4000, LVS_EX_BORDERSELECT = 0x8000,
                LVS_EX_DOUBLEBUFFER = 0x10000, LVS_EX_HIDELABELS = 0x20000, LVS_EX_SNAPTOGRID = 0x80000,
                LVS_EX_SIMPLESELECT = 0x100000;

constexpr UINT LVM_FIRST = 0x1000;
constexpr UINT LVM_GETBKCOLOR = LVM_FIRST + 0, LVM_SETBKCOLOR = LVM_FIRST + 1,
               LVM_GETIMAGELIST = LVM_FIRST + 2, LVM_SETIMAGELIST = LVM_FIRST + 3,
               LVM_GETITEMCOUNT = LVM_FIRST + 4, LVM_GETITEM = LVM_FIRST + 5, LVM_SETITEM = LVM_FIRST + 6,
               LVM_INSERTITEM = LVM_FIRST + 7, LVM_DELETEITEM = LVM_FIRST + 8,
               LVM_DELETEALLITEMS = LVM_FIRST + 9, LVM_GETCALLBACKMASK = LVM_FIRST + 10,
               LVM_SETCALLBACKMASK = LVM_FIRST + 11, LVM_GETNEXTITEM = LVM_FIRST + 12,
               LVM_FINDITEM = LVM_FIRST + 13, LVM_GETITEMRECT = LVM_FIRST + 14,
               LVM_SETITEMPOSITION = LVM_FIRST + 15, LVM_GETITEMPOSITION = LVM_FIRST + 16,
               LVM_GETSTRINGWIDTH = LVM_FIRST + 17, LVM_HITTEST = LVM_FIRST + 18,
               LVM_ENSUREVISIBLE = LVM_FIRST + 19, LVM_SCROLL = LVM_FIRST + 20,
               LVM_REDRAWITEMS = LVM_FIRST + 21, LVM_ARRANGE = LVM_FIRST + 22, LVM_EDITLABEL = LVM_FIRST + 23,
               LVM_GETEDITCONTROL = LVM_FIRST + 24, LVM_GETCOLUMN = LVM_FIRST + 25,
               LVM_SETCOLUMN = LVM_FIRST + 26, LVM_INSERTCOLUMN = LVM_FIRST + 27,
               LVM_DELETECOLUMN = LVM_FIRST + 28, LVM_GETCOLUMNWIDTH = LVM_FIRST + 29,
               LVM_SETCOLUMNWIDTH = LVM_FIRST + 30, LVM_GETHEADER = LVM_FIRST + 31,
               LVM_CREATEDRAGIMAGE = LVM_FIRST + 33, LVM_GETVIEWRECT = LVM_FIRST + 34,
               LVM_GETTEXTCOLOR = LVM_FIRST + 35, LVM_SETTEXTCOLOR = LVM_FIRST + 36,
               LVM_GETTEXTBKCOLOR = LVM_FIRST + 37, LVM_SETTEXTBKCOLOR = LVM_FIRST + 38,
               LVM_GETTOPINDEX = LVM_FIRST + 39, LVM_GETCOUNTPERPAGE = LVM_FIRST + 40,
               LVM_GETORIGIN = LVM_FIRST + 41, LVM_UPDATE = LVM_FIRST + 42, LVM_SETITEMSTATE = LVM_FIRST + 43,
               LVM_GETITEMSTATE = LVM_FIRST + 44, LVM_GETITEMTEXT = LVM_FIRST + 45,
               LVM_SETITEMTEXT = LVM_FIRST + 46, LVM_SETITEMCOUNT = LVM_FIRST + 47,
               LVM_SORTITEMS = LVM_FIRST + 48, LVM_GETSELECTEDCOUNT = LVM_FIRST + 50,
               LVM_GETITEMSPACING = LVM_FIRST + 51, LVM_SETICONSPACING = LVM_FIRST + 53,
               LVM_SETEXTENDEDLISTVIEWSTYLE = LVM_FIRST + 54, LVM_GETEXTENDEDLISTVIEWSTYLE = LVM_FIRST + 55,
               LVM_GETSUBITEMRECT = LVM_FIRST + 56, LVM_SUBITEMHITTEST = LVM_FIRST + 57,
               LVM_SETCOLUMNORDERARRAY = LVM_FIRST + 58, LVM_GETCOLUMNORDERARRAY = LVM_FIRST + 59,
               LVM_SETHOTITEM = LVM_FIRST + 60, LVM_GETHOTITEM = LVM_FIRST + 61,
               LVM_SETWORKAREAS = LVM_FIRST + 65, LVM_GETSELECTIONMARK = LVM_FIRST + 66,
               LVM_SETSELECTIONMARK = LVM_FIRST + 67, LVM_GETWORKAREAS = LVM_FIRST + 70,
               LVM_SETHOVERTIME = LVM_FIRST + 71, LVM_GETHOVERTIME = LVM_FIRST + 72,
               LVM_GETNUMBEROFWORKAREAS = LVM_FIRST + 73, LVM_SORTITEMSEX = LVM_FIRST + 81,
               LVM_GETGROUPSTATE = LVM_FIRST + 92, LVM_INSERTGROUP = LVM_FIRST + 145,
               LVM_SETGROUPINFO = LVM_FIRST + 147, LVM_GETGROUPINFO = LVM_FIRST + 149,
               LVM_REMOVEGROUP = LVM_FIRST + 150, LVM_GETGROUPCOUNT = LVM_FIRST + 152,
               LVM_ENABLEGROUPVIEW = LVM_FIRST + 157, LVM_REMOVEALLGROUPS = LVM_FIRST + 160,
               LVM_HASGROUP = LVM_FIRST + 161, LVM_SETINSERTMARK = LVM_FIRST + 166,
               LVM_GETINSERTMARK = LVM_FIRST + 167, LVM_INSERTMARKHITTEST = LVM_FIRST + 168,
               LVM_GETINSERTMARKRECT = LVM_FIRST + 169, LVM_SETINSERTMARKCOLOR = LVM_FIRST + 170,
               LVM_GETINSERTMARKCOLOR = LVM_FIRST + 171, LVM_ISGROUPVIEWENABLED = LVM_FIRST + 175,
               LVM_GETOUTLINECOLOR = LVM_FIRST + 176, LVM_SETOUTLINECOLOR = LVM_FIRST + 177,
               LVM_CANCELEDITLABEL = LVM_FIRST + 179;

constexpr UINT LVN_FIRST = 0u - 100;
constexpr UINT LVN_ITEMCHANGING = LVN_FIRST - 0, LVN_ITEMCHANGED = LVN_FIRST - 1,
               LVN_INSERTITEM = LVN_FIRST - 2, LVN_DELETEITEM = LVN_FIRST - 3,
               LVN_DELETEALLITEMS = LVN_FIRST - 4, LVN_BEGINLABELEDIT = LVN_FIRST - 5,
               LVN_ENDLABELEDIT = LVN_FIRST - 6, LVN_COLUMNCLICK = LVN_FIRST - 8,
               LVN_BEGINDRAG = LVN_FIRST - 9, LVN_BEGINRDRAG = LVN_FIRST - 11,
               LVN_ODCACHEHINT = LVN_FIRST - 13, LVN_ITEMACTIVATE = LVN_FIRST - 14,
               LVN_ODSTATECHANGED = LVN_FIRST - 15, LVN_HOTTRACK = LVN_FIRST - 21,
               LVN_GETDISPINFO = LVN_FIRST - 50, LVN_SETDISPINFO = LVN_FIRST - 51,
               LVN_ODFINDITEM = LVN_FIRST - 52, LVN_KEYDOWN = LVN_FIRST - 55, LVN_GETINFOTIP = LVN_FIRST - 57,
               LVN_BEGINSCROLL = LVN_FIRST - 80, LVN_ENDSCROLL = LVN_FIRST - 81;

constexpr UINT LVIF_TEXT = 0x1, LVIF_IMAGE = 0x2, LVIF_PARAM = 0x4, LVIF_STATE = 0x8, LVIF_INDENT = 0x10,
               LVIF_GROUPID = 0x100, LVIF_COLUMNS = 0x200, LVIF_NORECOMPUTE = 0x800, LVIF_DI_SETITEM = 0x1000;
constexpr UINT LVIS_FOCUSED = 0x1, LVIS_SELECTED = 0x2, LVIS_CUT = 0x4, LVIS_DROPHILITED = 0x8,
               LVIS_GLOW = 0x10, LVIS_ACTIVATING = 0x20, LVIS_OVERLAYMASK = 0xF00,
               LVIS_STATEIMAGEMASK = 0xF000;
constexpr UINT INDEXTOSTATEIMAGEMASK(UINT i) {
    return i << 12;
}
constexpr UINT LVNI_ALL = 0x0, LVNI_FOCUSED = 0x1, LVNI_SELECTED = 0x2, LVNI_CUT = 0x4,
               LVNI_DROPHILITED = 0x8, LVNI_ABOVE = 0x100, LVNI_BELOW = 0x200, LVNI_TOLEFT = 0x400,
               LVNI_TORIGHT = 0x800;
constexpr UINT LVFI_PARAM = 0x1, LVFI_STRING = 0x2, LVFI_SUBSTRING = 0x4, LVFI_PARTIAL = 0x8,
               LVFI_WRAP = 0x20, LVFI_NEARESTXY = 0x40;
constexpr int LVIR_BOUNDS = 0, LVIR_ICON = 1, LVIR_LABEL = 2, LVIR_SELECTBOUNDS = 3;
constexpr UINT LVHT_NOWHERE = 0x1, LVHT_ONITEMICON = 0x2, LVHT_ONITEMLABEL = 0x4, LVHT_ONITEMSTATEICON = 0x8,
               LVHT_ONITEM = 0xE, LVHT_ABOVE = 0x8, LVHT_BELOW = 0x10, LVHT_TORIGHT = 0x20,
               LVHT_TOLEFT = 0x40;
constexpr UINT LVCF_FMT = 0x1, LVCF_WIDTH = 0x2, LVCF_TEXT = 0x4, LVCF_SUBITEM = 0x8, LVCF_IMAGE = 0x10,
               LVCF_ORDER = 0x20;
constexpr int LVCFMT_LEFT = 0x0, LVCFMT_RIGHT = 0x1, LVCFMT_CENTER = 0x2, LVCFMT_JUSTIFYMASK = 0x3,
              LVCFMT_IMAGE = 0x800, LVCFMT_BITMAP_ON_RIGHT = 0x1000, LVCFMT_COL_HAS_IMAGES = 0x8000;
constexpr int LVSCW_AUTOSIZE = -1, LVSCW_AUTOSIZE_USEHEADER = -2;
constexpr int LVSIL_NORMAL = 0, LVSIL_SMALL = 1, LVSIL_STATE = 2, LVSIL_GROUPHEADER = 3;
constexpr LPARAM LVSICF_NOINVALIDATEALL = 0x1, LVSICF_NOSCROLL = 0x2;
constexpr WPARAM LVA_DEFAULT = 0, LVA_ALIGNLEFT = 1, LVA_ALIGNTOP = 2, LVA_SNAPTOGRID = 5;
constexpr UINT LVKF_ALT = 0x1, LVKF_CONTROL = 0x2, LVKF_SHIFT = 0x4;
constexpr DWORD LVIM_AFTER = 0x1;
constexpr UINT LVGF_NONE = 0x0, LVGF_HEADER = 0x1, LVGF_FOOTER = 0x2, LVGF_STATE = 0x4, LVGF_ALIGN = 0x8,
               LVGF_GROUPID = 0x10, LVGF_SUBTITLE = 0x100, LVGF_TASK = 0x200, LVGF_DESCRIPTIONTOP = 0x400,
               LVGF_DESCRIPTIONBOTTOM = 0x800, LVGF_TITLEIMAGE = 0x1000, LVGF_EXTENDEDIMAGE = 0x2000,
               LVGF_ITEMS = 0x4000;
constexpr UINT LVGS_NORMAL = 0x0, LVGS_COLLAPSED = 0x1, LVGS_HIDDEN = 0x2, LVGS_NOHEADER = 0x4,
               LVGS_COLLAPSIBLE = 0x8, LVGS_FOCUSED = 0x10, LVGS_SELECTED = 0x20, LVGS_SUBSETED = 0x40,
               LVGS_SUBSETLINKFOCUSED = 0x80;
constexpr UINT LVGA_HEADER_LEFT = 0x1, LVGA_HEADER_CENTER = 0x2, LVGA_HEADER_RIGHT = 0x4,
               LVGA_FOOTER_LEFT = 0x8, LVGA_FOOTER_CENTER = 0x10, LVGA_FOOTER_RIGHT = 0x20;

struct LVITEM {
    UINT mask = 0;
    int iItem = 0, iSubItem = 0;
    UINT state = 0, stateMask = 0;
    char* pszText = nullptr;
    int cchTextMax = 0;
    int iImage = 0;
    LPARAM lParam = 0;
    int iIndent = 0;
    int iGroupId = 0;
    UINT cColumns = 0;
    UINT* puColumns = nullptr;
};
struct LVCOLUMN {
    UINT mask = 0;
    int fmt = 0;
    int cx = 0;
    char* pszText = nullptr;
    int cchTextMax = 0;
    int iSubItem = 0;
    int iImage = 0;
    int iOrder = 0;
};
struct LVHITTESTINFO {
    POINT pt;
    UINT flags = 0;
    int iItem = -1, iSubItem = 0;
};
struct LVFINDINFO {
    UINT flags = 0;
    const char* psz = nullptr;
    LPARAM lParam = 0;
    POINT pt;
    UINT vkDirection = 0;
};
struct LVINSERTMARK {
    UINT cbSize = sizeof(LVINSERTMARK);
    DWORD dwFlags = 0;
    int iItem = -1;
    DWORD dwReserved = 0;
};
struct LVGROUP {
    UINT cbSize = sizeof(LVGROUP);
    UINT mask = 0;
    const char* pszHeader = nullptr;
    const char* pszFooter = nullptr;
    int iGroupId = 0;
    UINT stateMask = 0, state = 0, uAlign = 0;
    const char* pszSubtitle = nullptr;
    const char* pszTask = nullptr;
    const char* pszDescriptionTop = nullptr;
    const char* pszDescriptionBottom = nullptr;
    int iTitleImage = -1, iExtendedImage = -1;
};

struct NMLISTVIEW {
    NMHDR hdr;
    int iItem = -1, iSubItem = 0;
    UINT uNewState = 0, uOldState = 0, uChanged = 0;
    POINT ptAction;
    LPARAM lParam = 0;
};
struct NMITEMACTIVATE {
    NMHDR hdr;
    int iItem = -1, iSubItem = 0;
    UINT uNewState = 0, uOldState = 0, uChanged = 0;
    POINT ptAction;
    LPARAM lParam = 0;
    UINT uKeyFlags = 0;
};
struct NMLVCUSTOMDRAW {
    NMCUSTOMDRAW nmcd;
    COLORREF clrText = 0, clrTextBk = 0;
    int iSubItem = 0;
};
struct NMLVDISPINFO {
    NMHDR hdr;
    LVITEM item;
};
struct NMLVKEYDOWN {
    NMHDR hdr;
    Word wVKey = 0;
    UINT flags = 0;
};
struct NMLVCACHEHINT {
    NMHDR hdr;
    int iFrom = 0, iTo = 0;
};
struct NMLVODSTATECHANGE {
    NMHDR hdr;
    int iFrom = 0, iTo = 0;
    UINT uNewState = 0, uOldState = 0;
};
struct NMLVFINDITEM {
    NMHDR hdr;
    int iStart = 0;
    LVFINDINFO lvfi;
};
struct NMLVGETINFOTIP {
    NMHDR hdr;
    DWORD dwFlags = 0;
    char* pszText = nullptr;
    int cchTextMax = 0;
    int iItem = 0, iSubItem = 0;
    LPARAM lParam = 0;
};

// ---- Header -----------------------------------------------------------------------------------
constexpr DWORD HDS_HORZ = 0x0, HDS_BUTTONS = 0x2, HDS_HOTTRACK = 0x4, HDS_HIDDEN = 0x8, HDS_DRAGDROP = 0x40,
                HDS_FULLDRAG = 0x80, HDS_FLAT = 0x200;
constexpr UINT HDM_FIRST = 0x1200;
constexpr UINT HDM_GETITEMCOUNT = HDM_FIRST + 0, HDM_INSERTITEM = HDM_FIRST + 1,
               HDM_DELETEITEM = HDM_FIRST + 2, HDM_GETITEM = HDM_FIRST + 3, HDM_SETITEM = HDM_FIRST + 4,
               HDM_LAYOUT = HDM_FIRST + 5, HDM_HITTEST = HDM_FIRST + 6, HDM_GETITEMRECT = HDM_FIRST + 7,
               HDM_SETIMAGELIST = HDM_FIRST + 8, HDM_GETIMAGELIST = HDM_FIRST + 9,
               HDM_ORDERTOINDEX = HDM_FIRST + 15, HDM_GETORDERARRAY = HDM_FIRST + 17,
               HDM_SETORDERARRAY = HDM_FIRST + 18, HDM_SETHOTDIVIDER = HDM_FIRST + 19;
constexpr UINT HDN_FIRST = 0u - 300;
constexpr UINT HDN_ITEMCHANGING = HDN_FIRST - 0, HDN_ITEMCHANGED = HDN_FIRST - 1,
               HDN_ITEMCLICK = HDN_FIRST - 2, HDN_ITEMDBLCLICK = HDN_FIRST - 3,
               HDN_DIVIDERDBLCLICK = HDN_FIRST - 5, HDN_BEGINTRACK = HDN_FIRST - 6,
               HDN_ENDTRACK = HDN_FIRST - 7, HDN_TRACK = HDN_FIRST - 8, HDN_GETDISPINFO = HDN_FIRST - 9,
               HDN_BEGINDRAG = HDN_FIRST - 10, HDN_ENDDRAG = HDN_FIRST - 11;
constexpr UINT HDI_WIDTH = 0x1, HDI_HEIGHT = 0x1, HDI_TEXT = 0x2, HDI_FORMAT = 0x4, HDI_LPARAM = 0x8,
               HDI_BITMAP = 0x10, HDI_IMAGE = 0x20, HDI_ORDER = 0x80;
constexpr int HDF_LEFT = 0x0, HDF_RIGHT = 0x1, HDF_CENTER = 0x2, HDF_JUSTIFYMASK = 0x3, HDF_IMAGE = 0x800,
              HDF_SORTUP = 0x400, HDF_SORTDOWN = 0x200, HDF_BITMAP = 0x2000, HDF_STRING = 0x4000,
              HDF_OWNERDRAW = 0x8000;
constexpr UINT HHT_NOWHERE = 0x1, HHT_ONHEADER = 0x2, HHT_ONDIVIDER = 0x4, HHT_ONDIVOPEN = 0x8,
               HHT_ABOVE = 0x100, HHT_BELOW = 0x200, HHT_TORIGHT = 0x400, HHT_TOLEFT = 0x800;

struct HDITEM {
    UINT mask = 0;
    int cxy = 0;
    char* pszText = nullptr;
    void* hbm = nullptr;
    int cchTextMax = 0;
    int fmt = 0;
    LPARAM lParam = 0;
    int iImage = 0;
    int iOrder = 0;
};
struct HDLAYOUT {
    RECT* prc = nullptr;
    WINDOWPOS* pwpos = nullptr;
};
struct HDHITTESTINFO {
    POINT pt;
    UINT flags = 0;
    int iItem = -1;
};
struct NMHEADER {
    NMHDR hdr;
    int iItem = -1;
    int iButton = 0;
    HDITEM* pitem = nullptr;
};

// ---- Tool tips (the text a control's tip asks its owner for) ---------------------------------
constexpr UINT TTN_FIRST = 0u - 520;
constexpr UINT TTN_GETDISPINFO = TTN_FIRST - 0, TTN_SHOW = TTN_FIRST - 1, TTN_POP = TTN_FIRST - 2;
struct NMTTDISPINFO {
    NMHDR hdr;
    const char* lpszText = nullptr;
    char szText[80] = {};
    HINSTANCE hinst = nullptr;
    UINT uFlags = 0;
    LPARAM lParam = 0;
};

// ---- Tab control ------------------------------------------------------------------------------
constexpr DWORD TCS_SCROLLOPPOSITE = 0x1, TCS_BOTTOM = 0x2, TCS_RIGHT = 0x2, TCS_MULTISELECT = 0x4,
                TCS_FLATBUTTONS = 0x8, TCS_FORCEICONLEFT = 0x10, TCS_FORCELABELLEFT = 0x20,
                TCS_HOTTRACK = 0x40, TCS_VERTICAL = 0x80, TCS_TABS = 0x0, TCS_BUTTONS = 0x100,
                TCS_SINGLELINE = 0x0, TCS_MULTILINE = 0x200, TCS_FIXEDWIDTH = 0x400, TCS_RAGGEDRIGHT = 0x800,
                TCS_FOCUSONBUTTONDOWN = 0x1000, TCS_OWNERDRAWFIXED = 0x2000, TCS_TOOLTIPS = 0x4000,
                TCS_FOCUSNEVER = 0x8000;
constexpr UINT TCM_FIRST = 0x1300;
constexpr UINT TCM_GETIMAGELIST = TCM_FIRST + 2, TCM_SETIMAGELIST = TCM_FIRST + 3,
               TCM_GETITEMCOUNT = TCM_FIRST + 4, TCM_GETITEM = TCM_FIRST + 5, TCM_SETITEM = TCM_FIRST + 6,
               TCM_INSERTITEM = TCM_FIRST + 7, TCM_DELETEITEM = TCM_FIRST + 8,
               TCM_DELETEALLITEMS = TCM_FIRST + 9, TCM_GETITEMRECT = TCM_FIRST + 10,
               TCM_GETCURSEL = TCM_FIRST + 11, TCM_SETCURSEL = TCM_FIRST + 12, TCM_HITTEST = TCM_FIRST + 13,
               TCM_ADJUSTRECT = TCM_FIRST + 40, TCM_SETITEMSIZE = TCM_FIRST + 41,
               TCM_GETROWCOUNT = TCM_FIRST + 44, TCM_GETCURFOCUS = TCM_FIRST + 47,
               TCM_SETCURFOCUS = TCM_FIRST + 48, TCM_SETMINTABWIDTH = TCM_FIRST + 49,
               TCM_HIGHLIGHTITEM = TCM_FIRST + 51;
constexpr UINT TCN_FIRST = 0u - 550;
constexpr UINT TCN_KEYDOWN = TCN_FIRST - 0, TCN_SELCHANGE = TCN_FIRST - 1, TCN_SELCHANGING = TCN_FIRST - 2;
constexpr UINT TCIF_TEXT = 0x1, TCIF_IMAGE = 0x2, TCIF_PARAM = 0x8, TCIF_STATE = 0x10;
constexpr DWORD TCIS_BUTTONPRESSED = 0x1, TCIS_HIGHLIGHTED = 0x2;
constexpr UINT TCHT_NOWHERE = 0x1, TCHT_ONITEMICON = 0x2, TCHT_ONITEMLABEL = 0x4, TCHT_ONITEM = 0x6;

struct TCITEM {
    UINT mask = 0;
    DWORD dwState = 0, dwStateMask = 0;
    char* pszText = nullptr;
    int cchTextMax = 0;
    int iImage = -1;
    LPARAM lParam = 0;
};
struct NMTCKEYDOWN {
    NMHDR hdr;
    Word wVKey = 0;
    UINT flags = 0;
};
struct TCHITTESTINFO {
    POINT pt;
    UINT flags = 0;
};

// ---- Tool bar ---------------------------------------------------------------------------------
constexpr DWORD CCS_TOP = 0x1, CCS_NOMOVEY = 0x2, CCS_BOTTOM = 0x3, CCS_NORESIZE = 0x4,
                CCS_NOPARENTALIGN = 0x8, CCS_ADJUSTABLE = 0x20, CCS_NODIVIDER = 0x40, CCS_VERT = 0x80;
constexpr DWORD TBSTYLE_TOOLTIPS = 0x100, TBSTYLE_WRAPABLE = 0x200, TBSTYLE_FLAT = 0x800,
                TBSTYLE_LIST = 0x1000, TBSTYLE_CUSTOMERASE = 0x2000, TBSTYLE_TRANSPARENT = 0x8000;
constexpr DWORD TBSTYLE_EX_DRAWDDARROWS = 0x1, TBSTYLE_EX_MIXEDBUTTONS = 0x8, TBSTYLE_EX_DOUBLEBUFFER = 0x80;
constexpr Byte BTNS_BUTTON = 0x0, BTNS_SEP = 0x1, BTNS_CHECK = 0x2, BTNS_GROUP = 0x4, BTNS_CHECKGROUP = 0x6,
               BTNS_DROPDOWN = 0x8, BTNS_AUTOSIZE = 0x10, BTNS_NOPREFIX = 0x20, BTNS_SHOWTEXT = 0x40,
               BTNS_WHOLEDROPDOWN = 0x80;
constexpr Byte TBSTATE_CHECKED = 0x1, TBSTATE_PRESSED = 0x2, TBSTATE_ENABLED = 0x4, TBSTATE_HIDDEN = 0x8,
               TBSTATE_INDETERMINATE = 0x10, TBSTATE_WRAP = 0x20, TBSTATE_MARKED = 0x80;
constexpr UINT TB_ENABLEBUTTON = WM_USER + 1, TB_CHECKBUTTON = WM_USER + 2, TB_PRESSBUTTON = WM_USER + 3,
               TB_HIDEBUTTON = WM_USER + 4, TB_ISBUTTONENABLED = WM_USER + 9,
               TB_ISBUTTONCHECKED = WM_USER + 10, TB_ISBUTTONPRESSED = WM_USER + 11,
               TB_ISBUTTONHIDDEN = WM_USER + 12, TB_SETSTATE = WM_USER + 17, TB_GETSTATE = WM_USER + 18,
               TB_ADDBUTTONS = WM_USER + 20, TB_INSERTBUTTON = WM_USER + 21, TB_DELETEBUTTON = WM_USER + 22,
               TB_GETBUTTON = WM_USER + 23, TB_BUTTONCOUNT = WM_USER + 24, TB_COMMANDTOINDEX = WM_USER + 25,
               TB_GETITEMRECT = WM_USER + 29, TB_BUTTONSTRUCTSIZE = WM_USER + 30,
               TB_SETBUTTONSIZE = WM_USER + 31, TB_SETBITMAPSIZE = WM_USER + 32, TB_AUTOSIZE = WM_USER + 33,
               TB_SETIMAGELIST = WM_USER + 48, TB_GETIMAGELIST = WM_USER + 49, TB_GETRECT = WM_USER + 51,
               TB_SETSTYLE = WM_USER + 56, TB_GETSTYLE = WM_USER + 57, TB_GETBUTTONSIZE = WM_USER + 58,
               TB_HITTEST = WM_USER + 69, TB_GETHOTITEM = WM_USER + 71, TB_SETHOTITEM = WM_USER + 72,
               TB_SETEXTENDEDSTYLE = WM_USER + 84, TB_GETEXTENDEDSTYLE = WM_USER + 85,
               TB_GETBUTTONTEXT = WM_USER + 45;
constexpr UINT TBN_FIRST = 0u - 700;
constexpr UINT TBN_DROPDOWN = TBN_FIRST - 10, TBN_HOTITEMCHANGE = TBN_FIRST - 13;
constexpr LRESULT TBDDRET_DEFAULT = 0, TBDDRET_NODEFAULT = 1, TBDDRET_TREATPRESSED = 2;

struct TBBUTTON {
    int iBitmap = 0;
    int idCommand = 0;
    Byte fsState = 0;
    Byte fsStyle = 0;
    UINT_PTR dwData = 0;
    const char* iString = nullptr; // the button's text, copied
};
struct NMTOOLBAR {
    NMHDR hdr;
    int iItem = 0;
    TBBUTTON tbButton;
    int cchText = 0;
    char* pszText = nullptr;
    RECT rcButton;
};
struct NMTBHOTITEM {
    NMHDR hdr;
    int idOld = 0, idNew = 0;
    DWORD dwFlags = 0;
};

// A wave-out device that accepts every format when asked but refuses to open at chosen rates, as
// a device does that another program holds; or one that knows no samples of chosen widths, as an
// old 8-bit card, refusing them when asked and when opened. The test program's own import of waveOutOpen is
// pointed at a filter for as long as the object lives; everything else stays the real winmm.
#pragma once

#include <windows.h>
#include <mmsystem.h>

#include <cstring>
#include <set>
#include <vector>

namespace floxa {

class RefusedDevice {
public:
    explicit RefusedDevice(std::set<DWORD> refusedRates, std::set<WORD> unknownBits = {}) {
        rates_ = std::move(refusedRates);
        bits_ = std::move(unknownBits);
        openedBits.clear();
        slot_ = FindImport("winmm.dll", "waveOutOpen");
        if (slot_ != nullptr) {
            real_ = reinterpret_cast<Open>(*slot_);
            Write(reinterpret_cast<void*>(&Filter));
        }
    }
    ~RefusedDevice() {
        if (slot_ != nullptr) Write(reinterpret_cast<void*>(real_));
    }
    RefusedDevice(const RefusedDevice&) = delete;
    RefusedDevice& operator=(const RefusedDevice&) = delete;

    bool Installed() const { return slot_ != nullptr; }
    static inline int refused = 0;
    static inline int opens = 0;  // every open asked for, refused or not; queries are not opens
    static inline std::vector<WORD> openedBits;  // the sample width of each open that went through

private:
    using Open = MMRESULT(WINAPI*)(LPHWAVEOUT, UINT, LPCWAVEFORMATEX, DWORD_PTR, DWORD_PTR, DWORD);

    static MMRESULT WINAPI Filter(LPHWAVEOUT device, UINT id, LPCWAVEFORMATEX format, DWORD_PTR callback,
                                  DWORD_PTR instance, DWORD flags) {
        if (bits_.count(format->wBitsPerSample) != 0) {
            if (!(flags & WAVE_FORMAT_QUERY)) ++opens, ++refused;
            return WAVERR_BADFORMAT;
        }
        if (flags & WAVE_FORMAT_QUERY) return real_(device, id, format, callback, instance, flags);
        ++opens;
        if (rates_.count(format->nSamplesPerSec) != 0) {
            ++refused;
            return MMSYSERR_ALLOCATED;
        }
        const MMRESULT result = real_(device, id, format, callback, instance, flags);
        if (result == MMSYSERR_NOERROR) openedBits.push_back(format->wBitsPerSample);
        return result;
    }

    // The import address table entry of `function` from `dll` in this program's own image.
    static void** FindImport(const char* dll, const char* function) {
        auto* base = reinterpret_cast<BYTE*>(GetModuleHandleA(nullptr));
        const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
        const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
        const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
        for (auto* d = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress); d->Name; ++d) {
            if (_stricmp(reinterpret_cast<const char*>(base + d->Name), dll) != 0) continue;
            auto* names = reinterpret_cast<const IMAGE_THUNK_DATA*>(base + d->OriginalFirstThunk);
            auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + d->FirstThunk);
            for (; names->u1.AddressOfData; ++names, ++slots) {
                if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
                const auto* byName = reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
                if (std::strcmp(reinterpret_cast<const char*>(byName->Name), function) == 0) {
                    return reinterpret_cast<void**>(&slots->u1.Function);
                }
            }
        }
        return nullptr;
    }

    void Write(void* value) {
        DWORD old = 0;
        VirtualProtect(slot_, sizeof *slot_, PAGE_READWRITE, &old);
        *slot_ = value;
        VirtualProtect(slot_, sizeof *slot_, old, &old);
    }

    static inline std::set<DWORD> rates_;
    static inline std::set<WORD> bits_;
    static inline Open real_ = nullptr;
    void** slot_ = nullptr;
};

}  // namespace floxa

#pragma once
// A few members of the automation object, enough for the hook and sample tests to seed a
// search, set its start URL and change an option and a list during it. The real object
// is the automation layer's; this one only acts on the fixture's run, settings and lists.

#include <span>
#include <string>
#include <string_view>

#include "engine/crawlrun.h"
#include "engine/dmdbf.h"
#include "script/convert.h"
#include "script/errors.h"
#include "script/value.h"
#include "store/listfiles.h"
#include "store/treg.h"

namespace ScriptHostTest {

class FakeKernel final : public Script::ObjectBlock {
public:
    enum Member {
        kRootUrl,
        kAddUrlToPending,
        kOptionsMaxThreads,
        kOptionsDontVisitListAdd,
    };

    FakeKernel(Engine::CrawlRun& run, Store::TReg& reg, Store::PatternLists& lists)
        : m_run(run), m_reg(reg), m_lists(lists) {}

    std::string typeName() const override { return "kernel"; }
    int memberId(std::string_view name) const override {
        static constexpr std::string_view names[] = {
            "rooturl", "addurltopending", "optionsmaxthreads", "optionsdontvisitlistadd"};
        std::string lower(name);
        for (char& c : lower)
            c = char(Script::lowerAnsi(static_cast<unsigned char>(c)));
        for (int i = 0; i < 4; ++i) {
            if (names[i] == lower)
                return i;
        }
        return -1;
    }
    Script::Value invoke(int member, Script::Access access,
                         std::span<Script::Value> args) override {
        switch (member) {
            case kRootUrl:
                if (access == Script::Access::Put) {
                    const std::string url = Script::toStr(args.back());
                    m_run.setAddress(url);
                    if (m_run.tables())
                        m_run.setJobUrl(url);
                }
                return Script::Value::str(m_run.address());
            case kAddUrlToPending:
                if (args.size() != 4 || !m_run.tables())
                    throw Script::RuntimeError(Script::kErrHostFailure, "no job");
                m_run.tables()->AddToVisit(Script::toStr(args[0]), Script::toLong(args[1]),
                                           Script::toLong(args[2]), Script::toLong(args[3]), true);
                return {};
            case kOptionsMaxThreads:
                if (access == Script::Access::Put)
                    m_reg.riMaxThreads.setText(Script::toStr(args.back()));
                return Script::Value::lng(m_reg.riMaxThreads.asInteger());
            case kOptionsDontVisitListAdd:
                m_lists.excUrl.push_back(Script::toStr(args.front()));
                return {};
        }
        return {};
    }

private:
    Engine::CrawlRun& m_run;       // the fixture's run
    Store::TReg& m_reg;            // its settings
    Store::PatternLists& m_lists;  // its lists
};

}  // namespace ScriptHostTest

/*
 * Turns an engine result into a Chinese message for the user, and separately offers plain
 * substring replacement. The lookup first tries the texts written out per code, then a shared
 * system-error text that carries the code, and otherwise gives an empty string. The two public
 * functions hold no state and do not call each other.
 */
#include "certlink/uSHECADefine.h"

#include <cstdio>

namespace certlink {

namespace {

// Callers pass a single byte, so four hex digits and the terminator fit into digits: 0x0C becomes
// "000C" and the result is 8204000C.
std::string codeText(std::uint32_t low) {
  char digits[8];
  std::snprintf(digits, sizeof digits, "%04X", static_cast<unsigned>(low));
  return std::string("8204") + digits;
}

std::string initialisationText() {
  const std::string rule(51, '-');
  return "初始化错误！！！错误编号：8204000A\r\n" + rule + "\r\n1、请查看USB KEY驱动是否安装好；\r\n" +
         "2、请查看USB KEY密码是否被锁；\r\n3、请检查USB KEY是否插好\r\n" + rule + "\r\n";
}

}  // namespace

std::string EngineErrorText(std::uint32_t result) {
  // Only the lowest byte counts, so 0x82040003 and 0x03 give the same text. Zero yields the
  // load-failure text, so ask only once a result is known to be a failure.
  const std::uint32_t low = result & 0xFF;
  switch (low) {
    case 0x00:
      return "装载动态库出错！！！错误编号:82040000";
    case 0x01:
      return "内存分配错误！！！错误编号：82040001";
    case 0x02:
      return "读写私钥设备失败！！！错误编号：82040002";
    case 0x03:
      return "私钥密码错误！！！错误编号：82040003";
    case 0x06:
      return "读证书失败！！！错误编号：82040006";
    case 0x07:
      return "密码错误！！！错误编号：82040007";
    case 0x09:
      return "缓冲区不够长！！！错误编号：82040009";
    case 0x0A:
      return initialisationText();
    case 0x0B:
      return "清除环境错误！！！错误编号：8204000B";
    case 0x0F:
      return "证书错误！！！错误编号：8204000F";
    case 0x10:
      return "系统错误,错误编号：820400010";
    case 0x12:
      return "证书已过期！！！错误编号：82040012";
    case 0x14:
      return "证书链错误！！！错误编号：82040014";
    case 0x15:
      return "验证证书链失败！！！错误编号：82040015";
    case 0x16:
      return "证书已废除！！！错误编号：82040016";
    case 0x17:
      return "黑名单文件错误,错误编号：82040017";
    case 0x18:
      return "连接失败！！！错误编号：82040018";
    case 0x19:
      return "OCSP请求组包错！！！错误编号：82040019";
    case 0x1A:
      return "OCSP回包无效！！！错误编号：8204001A";
    case 0x1B:
      return "OCSP回包错误！！！错误编号：8204001B";
    case 0x1C:
      return "OCSP回包有效期外！！！错误编号：8204001C";
    case 0x1D:
      return "OCSP回包验证签名错误！！！错误编号：8204001D";
    case 0x1E:
      return "证书状态不明！！！错误编号：8204001E";
    case 0x34:
      return "获取证书级别错误！！！错误编号：82040034";
    case 0x35:
      return "读配置文件错误！！！错误编号：82040035";
    case 0x37:
      return "私钥密码密码长度错误。最长8位！！！错误编号：82040037";
    default:
      break;
  }
  // These bytes have no text of their own and share one that ends in the code, 0x05 in 82040005.
  // What remains, 0x38 to 0xFE, gives the empty string.
  const bool system = low == 0x04 || low == 0x05 || low == 0x08 || (low >= 0x0C && low <= 0x0E) ||
                      low == 0x11 || low == 0x13 || (low >= 0x1F && low <= 0x33) || low == 0x36 ||
                      low == 0xFF;
  return system ? "系统错误,错误编号：" + codeText(low) : std::string();
}

std::string ReplaceAllText(std::string_view text, std::string_view find, std::string_view replacement) {
  // An empty find would match without moving from forward, and the loop would never end.
  if (find.empty()) return std::string(text);
  std::string out;
  std::size_t from = 0;
  for (std::size_t at = text.find(find); at != std::string_view::npos; at = text.find(find, from)) {
    out.append(text.substr(from, at - from)).append(replacement);
    // Resuming behind the match keeps matches from overlapping: "aaa" with "aa" replaced by "b"
    // gives "ba".
    from = at + find.size();
  }
  out.append(text.substr(from));
  return out;
}

}  // namespace certlink

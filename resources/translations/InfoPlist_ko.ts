<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ko_KR">
<context>
    <name></name>
    <message id="filelist.mode">
        <source>filelist.mode</source>
        <translation>모드</translation>
    </message>
    <message id="filelist.date">
        <source>filelist.date</source>
        <translation>날짜</translation>
    </message>
    <message id="filelist.time">
        <source>filelist.time</source>
        <translation>시간</translation>
    </message>
    <message id="filelist.file">
        <source>filelist.file</source>
        <translation>파일</translation>
    </message>
    <message id="media.always">
        <source>media.always</source>
        <translation>상시</translation>
    </message>
    <message id="media.motion">
        <source>media.motion</source>
        <translation>모션</translation>
    </message>
    <message id="media.event">
        <source>media.event</source>
        <translation>이벤트</translation>
    </message>
    <message id="media.unknown">
        <source>media.unknown</source>
        <translation>알 수 없음</translation>
    </message>
    <message id="menu.title">
        <source>menu.title</source>
        <translation>메뉴</translation>
    </message>
    <message id="menu.open_folder">
        <source>menu.open_folder</source>
        <translation>폴더 열기…</translation>
    </message>
    <message id="menu.settings">
        <source>menu.settings</source>
        <translation>카메라 설정…</translation>
    </message>
    <message id="menu.clock">
        <source>menu.clock</source>
        <translation>카메라 시간 설정…</translation>
    </message>
    <message id="menu.drive_records">
        <source>menu.drive_records</source>
        <translation>주행 기록…</translation>
    </message>
    <message id="menu.quit">
        <source>menu.quit</source>
        <translation>종료</translation>
    </message>
    <message id="dialog.open_folder">
        <source>dialog.open_folder</source>
        <translation>녹화 폴더 선택</translation>
    </message>
    <message id="main.tooltip.play">
        <source>main.tooltip.play</source>
        <translation>재생 / 일시 정지</translation>
    </message>
    <message id="main.tooltip.backward">
        <source>main.tooltip.backward</source>
        <translation>10초 뒤로</translation>
    </message>
    <message id="main.tooltip.forward">
        <source>main.tooltip.forward</source>
        <translation>10초 앞으로</translation>
    </message>
    <message id="main.tooltip.speed_down">
        <source>main.tooltip.speed_down</source>
        <translation>보통 속도</translation>
    </message>
    <message id="main.tooltip.speed_up">
        <source>main.tooltip.speed_up</source>
        <translation>2배속</translation>
    </message>
    <message id="main.tooltip.size_down">
        <source>main.tooltip.size_down</source>
        <translation>창 작게</translation>
    </message>
    <message id="main.tooltip.size_up">
        <source>main.tooltip.size_up</source>
        <translation>창 크게</translation>
    </message>
    <message id="main.tooltip.fullscreen">
        <source>main.tooltip.fullscreen</source>
        <translation>전체 화면</translation>
    </message>
    <message id="main.tooltip.volume_down">
        <source>main.tooltip.volume_down</source>
        <translation>볼륨 작게</translation>
    </message>
    <message id="main.tooltip.volume_up">
        <source>main.tooltip.volume_up</source>
        <translation>볼륨 크게</translation>
    </message>
    <message id="main.tooltip.volume">
        <source>main.tooltip.volume</source>
        <translation>볼륨</translation>
    </message>
    <message id="main.tooltip.position">
        <source>main.tooltip.position</source>
        <translation>재생 위치</translation>
    </message>
    <message id="main.tooltip.capture">
        <source>main.tooltip.capture</source>
        <translation>현재 화면 저장</translation>
    </message>
    <message id="main.capture_both">
        <source>main.capture_both</source>
        <translation>두 카메라 화면 나란히 저장</translation>
    </message>
    <message id="main.tooltip.print">
        <source>main.tooltip.print</source>
        <translation>현재 화면 인쇄</translation>
    </message>
    <message id="main.tooltip.swap">
        <source>main.tooltip.swap</source>
        <translation>화면 전환</translation>
    </message>
    <message id="main.swap">
        <source>main.swap</source>
        <translation>전/후</translation>
    </message>
    <message id="main.tooltip.list">
        <source>main.tooltip.list</source>
        <translation>녹화 목록</translation>
    </message>
    <message id="main.tooltip.map">
        <source>main.tooltip.map</source>
        <translation>지도</translation>
    </message>
    <message id="main.tooltip.open_folder">
        <source>main.tooltip.open_folder</source>
        <translation>녹화 폴더 열기</translation>
    </message>
    <message id="main.tooltip.settings">
        <source>main.tooltip.settings</source>
        <translation>카메라 설정</translation>
    </message>
    <message id="main.tooltip.time_setup">
        <source>main.tooltip.time_setup</source>
        <translation>카메라 시간 설정</translation>
    </message>
    <message id="main.tooltip.close">
        <source>main.tooltip.close</source>
        <translation>닫기</translation>
    </message>
    <message id="main.tooltip.speed">
        <source>main.tooltip.speed</source>
        <translation>재생 속도</translation>
    </message>
    <message id="main.tooltip.size">
        <source>main.tooltip.size</source>
        <translation>화면 배율</translation>
    </message>
    <message id="main.label.gsensor">
        <source>main.label.gsensor</source>
        <translation>G 센서</translation>
    </message>
    <message id="main.label.speed">
        <source>main.label.speed</source>
        <translation>속도</translation>
    </message>
    <message id="main.label.longitude">
        <source>main.label.longitude</source>
        <translation>경도</translation>
    </message>
    <message id="main.label.latitude">
        <source>main.label.latitude</source>
        <translation>위도</translation>
    </message>
    <message id="main.label.hdop">
        <source>main.label.hdop</source>
        <translation>HDOP</translation>
    </message>
    <message id="main.label.satellites">
        <source>main.label.satellites</source>
        <translation>위성</translation>
    </message>
    <message id="setting.window_title">
        <source>setting.window_title</source>
        <translation>카메라 설정</translation>
    </message>
    <message id="setting.no_card">
        <source>setting.no_card</source>
        <translation>카드를 찾을 수 없음: 기본 설정을 편집합니다. 저장할 때 위치를 묻습니다</translation>
    </message>
    <message id="setting.no_setting_file_fmt">
        <source>setting.no_setting_file_fmt</source>
        <translation>카드에 설정 파일이 없음: 기본 설정을 편집합니다. 저장하면 %1에 새 config.bin을 씁니다</translation>
    </message>
    <message id="setting.video">
        <source>setting.video</source>
        <translation>영상</translation>
    </message>
    <message id="setting.basic">
        <source>setting.basic</source>
        <translation>기본</translation>
    </message>
    <message id="setting.gps">
        <source>setting.gps</source>
        <translation>GPS</translation>
    </message>
    <message id="setting.aux">
        <source>setting.aux</source>
        <translation>부가 기능</translation>
    </message>
    <message id="setting.park">
        <source>setting.park</source>
        <translation>주차</translation>
    </message>
    <message id="setting.motion">
        <source>setting.motion</source>
        <translation>동작 감지</translation>
    </message>
    <message id="setting.adas">
        <source>setting.adas</source>
        <translation>ADAS</translation>
    </message>
    <message id="setting.audio">
        <source>setting.audio</source>
        <translation>오디오</translation>
    </message>
    <message id="setting.information">
        <source>setting.information</source>
        <translation>주행 기록</translation>
    </message>
    <message id="setting.sdcardformat">
        <source>setting.sdcardformat</source>
        <translation>카드 포맷</translation>
    </message>
    <message id="setting.initialize">
        <source>setting.initialize</source>
        <translation>초기화</translation>
    </message>
    <message id="save">
        <source>save</source>
        <translation>저장</translation>
    </message>
    <message id="cancel">
        <source>cancel</source>
        <translation>취소</translation>
    </message>
    <message id="open">
        <source>open</source>
        <translation>열기</translation>
    </message>
    <message id="export">
        <source>export</source>
        <translation>내보내기</translation>
    </message>
    <message id="today">
        <source>today</source>
        <translation>오늘</translation>
    </message>
    <message id="msg.saved">
        <source>msg.saved</source>
        <translation>저장되었습니다.</translation>
    </message>
    <message id="msg.file_open_fail">
        <source>msg.file_open_fail</source>
        <translation>파일을 쓰기 위해 열 수 없습니다.</translation>
    </message>
    <message id="msg.capture_not_file">
        <source>msg.capture_not_file</source>
        <translation>&quot;%1&quot;은(는) 일반 파일이 아닙니다(폴더, 장치 또는 파이프). 사진을 저장하지 않았고 그 항목은 그대로 두었습니다. 다른 이름을 선택하세요.</translation>
    </message>
    <message id="msg.capture_save_failed">
        <source>msg.capture_save_failed</source>
        <translation>사진을 &quot;%1&quot;에 저장하지 못했습니다: %2.</translation>
    </message>
    <message id="msg.write_protected_disk">
        <source>msg.write_protected_disk</source>
        <translation>카드가 쓰기 보호되어 있거나 쓸 수 없습니다.</translation>
    </message>
    <message id="msg.written_in_place">
        <source>msg.written_in_place</source>
        <translation>카드에 새 사본을 저장할 공간이 없어 기존 파일 위에 그대로 덮어쓰고 다시 읽어 확인했습니다.</translation>
    </message>
    <message id="msg.old_file_kept_fmt">
        <source>msg.old_file_kept_fmt</source>
        <translation>이전 파일을 카드에 되돌려 놓지 못했습니다. 그 내용은 &quot;%1&quot;에 보관되어 있습니다.</translation>
    </message>
    <message id="msg.cannot_format">
        <source>msg.cannot_format</source>
        <translation>카드를 포맷할 수 없습니다.</translation>
    </message>
    <message id="msg.format_complete">
        <source>msg.format_complete</source>
        <translation>포맷이 완료되었습니다.</translation>
    </message>
    <message id="msg.format_confirm">
        <source>msg.format_confirm</source>
        <translation>%1의 모든 데이터가 삭제되고 FAT32 &quot;TORVA&quot;로 포맷됩니다. 포맷하시겠습니까?</translation>
    </message>
    <message id="msg.format_cancelled">
        <source>msg.format_cancelled</source>
        <translation>포맷이 취소되었습니다. 카드는 변경되지 않았습니다.</translation>
    </message>
    <message id="msg.card_changed">
        <source>msg.card_changed</source>
        <translation>리더의 카드가 선택한 카드와 다릅니다. 포맷하지 않았습니다. 카드를 다시 선택하세요.</translation>
    </message>
    <message id="msg.card_not_back">
        <source>msg.card_not_back</source>
        <translation>포맷 후 카드가 다시 연결되지 않았습니다. 카드를 다시 삽입한 후 설정에서 설정 파일을 저장하세요.</translation>
    </message>
    <message id="msg.card_not_back_kept">
        <source>msg.card_not_back_kept</source>
        <translation>포맷 후 카드가 다시 연결되지 않았습니다. 카드를 다시 삽입하세요. 설정 파일은 %1에 보관되어 있으며 카드에 다시 복사할 수 있습니다.</translation>
    </message>
    <message id="msg.settings_kept_at">
        <source>msg.settings_kept_at</source>
        <translation>카드의 설정 파일은 %1에 보관되어 있습니다.</translation>
    </message>
    <message id="msg.settings_unreadable">
        <source>msg.settings_unreadable</source>
        <translation>카드의 설정을 읽을 수 없습니다. 포맷하면 설정이 기본값으로 바뀝니다.</translation>
    </message>
    <message id="msg.settings_not_kept">
        <source>msg.settings_not_kept</source>
        <translation>카드의 설정 파일을 이 컴퓨터에 안전하게 보관할 수 없습니다 (%1). 포맷하지 않았습니다.</translation>
    </message>
    <message id="msg.card_too_small">
        <source>msg.card_too_small</source>
        <translation>카드가 카메라에 비해 너무 작습니다. 최소 %1 (%2 바이트)이 필요합니다. 포맷하지 않았습니다.</translation>
    </message>
    <message id="msg.format_busy">
        <source>msg.format_busy</source>
        <translation>이 카드는 이미 포맷 중입니다. 아무것도 변경하지 않았습니다. 포맷이 끝날 때까지 기다리세요.</translation>
    </message>
    <message id="msg.quit_while_formatting">
        <source>msg.quit_while_formatting</source>
        <translation>카드를 포맷하는 중입니다. 설정 파일이 카드로 돌아가도록 포맷이 끝난 뒤 종료하세요.</translation>
    </message>
    <message id="msg.input_value_invalid_format">
        <source>msg.input_value_invalid_format</source>
        <translation>숫자를 입력하세요.</translation>
    </message>
    <message id="msg.gsensor_outofrange_fmt">
        <source>msg.gsensor_outofrange_fmt</source>
        <translation>%.2lf에서 %.2lf 사이의 값을 입력하세요.</translation>
    </message>
    <message id="msg.gsensor_threshold_form_fmt">
        <source>msg.gsensor_threshold_form_fmt</source>
        <translation>%.2lf에서 %.2lf 사이의 값을 소수점 둘째 자리까지 입력하세요. 예: 0.55</translation>
    </message>
    <message id="msg.sdcard_ratio_too_low">
        <source>msg.sdcard_ratio_too_low</source>
        <translation>각 영역은 10퍼센트 이상이어야 합니다.</translation>
    </message>
    <message id="msg.memconfig_warning">
        <source>msg.memconfig_warning</source>
        <translation>메모리 할당을 변경하면 카메라가 카드를 포맷합니다. 먼저 녹화 파일을 백업하세요.</translation>
    </message>
    <message id="msg.use_external_power_10v">
        <source>msg.use_external_power_10v</source>
        <translation>외부 배터리를 사용할 때만 선택하세요. 10V에서 전원이 차단됩니다.</translation>
    </message>
    <message id="msg.play_failed_fmt">
        <source>msg.play_failed_fmt</source>
        <translation>녹화 파일 &quot;%1&quot;을(를) 재생할 수 없습니다.</translation>
    </message>
    <message id="msg.player_unavailable_fmt">
        <source>msg.player_unavailable_fmt</source>
        <translation>녹화 파일을 재생할 수 없습니다: 동영상 라이브러리(libVLC)를 시작하지 못했습니다 (%1). VLC와 플러그인이 설치되어 있는지 확인하세요.</translation>
    </message>
    <message id="msg.folder_missing_fmt">
        <source>msg.folder_missing_fmt</source>
        <translation>폴더 &quot;%1&quot;이(가) 더 이상 없습니다.</translation>
    </message>
    <message id="msg.folder_unreadable_fmt">
        <source>msg.folder_unreadable_fmt</source>
        <translation>폴더 &quot;%1&quot;을(를) 읽을 수 없습니다. 열 수 있는 폴더인지 확인하세요.</translation>
    </message>
    <message id="time.filesave">
        <source>time.filesave</source>
        <translation>시간 설정 파일이 저장되었습니다. 카드를 카메라에 넣으면 시간이 설정됩니다.</translation>
    </message>
    <message id="time.window_title">
        <source>time.window_title</source>
        <translation>카메라 시간 설정</translation>
    </message>
    <message id="time.save_failed_fmt">
        <source>time.save_failed_fmt</source>
        <translation>시간 설정 파일을 &quot;%1&quot;에 저장할 수 없습니다: %2. 카드가 꽂혀 있고 쓰기 보호되지 않았는지 확인하세요.</translation>
    </message>
    <message id="unuse">
        <source>unuse</source>
        <translation>사용 안 함</translation>
    </message>
    <message id="auto">
        <source>auto</source>
        <translation>자동</translation>
    </message>
    <message id="externpower">
        <source>externpower</source>
        <translation>외부 전원</translation>
    </message>
    <message id="insensitive">
        <source>insensitive</source>
        <translation>둔감</translation>
    </message>
    <message id="sensitive">
        <source>sensitive</source>
        <translation>민감</translation>
    </message>
    <message id="default">
        <source>default</source>
        <translation>기본</translation>
    </message>
    <message id="brightness">
        <source>brightness</source>
        <translation>밝기</translation>
    </message>
    <message id="none">
        <source>none</source>
        <translation>없음</translation>
    </message>
    <message id="mon">
        <source>mon</source>
        <translation>월</translation>
    </message>
    <message id="tue">
        <source>tue</source>
        <translation>화</translation>
    </message>
    <message id="wed">
        <source>wed</source>
        <translation>수</translation>
    </message>
    <message id="thu">
        <source>thu</source>
        <translation>목</translation>
    </message>
    <message id="fri">
        <source>fri</source>
        <translation>금</translation>
    </message>
    <message id="sat">
        <source>sat</source>
        <translation>토</translation>
    </message>
    <message id="sun">
        <source>sun</source>
        <translation>일</translation>
    </message>
    <message id="off">
        <source>off</source>
        <translation>끔</translation>
    </message>
    <message id="on">
        <source>on</source>
        <translation>켬</translation>
    </message>
    <message id="summerTime">
        <source>summerTime</source>
        <translation>서머타임</translation>
    </message>
    <message id="nSecond_fmt">
        <source>nSecond_fmt</source>
        <translation>%d초</translation>
    </message>
    <message id="nMinute_fmt">
        <source>nMinute_fmt</source>
        <translation>%d분</translation>
    </message>
    <message id="nHour_fmt">
        <source>nHour_fmt</source>
        <translation>%d시간</translation>
    </message>
    <message id="setting.basic.auto_parking_waiting_time">
        <source>setting.basic.auto_parking_waiting_time</source>
        <translation>주차 모드 전환 대기 시간</translation>
    </message>
    <message id="setting.basic.enable_gsensor">
        <source>setting.basic.enable_gsensor</source>
        <translation>충격 감지 사용</translation>
    </message>
    <message id="setting.basic.driving_impact_sensitivity">
        <source>setting.basic.driving_impact_sensitivity</source>
        <translation>주행 중 충격 감도</translation>
    </message>
    <message id="setting.basic.parking_impact_sensitivity">
        <source>setting.basic.parking_impact_sensitivity</source>
        <translation>주차 중 충격 감도</translation>
    </message>
    <message id="setting.basic.customize">
        <source>setting.basic.customize</source>
        <translation>사용자 설정</translation>
    </message>
    <message id="setting.basic.front_LED_settings">
        <source>setting.basic.front_LED_settings</source>
        <translation>전방 LED</translation>
    </message>
    <message id="setting.basic.rear_LED_settings">
        <source>setting.basic.rear_LED_settings</source>
        <translation>후방 LED</translation>
    </message>
    <message id="setting.basic.LED_use">
        <source>setting.basic.LED_use</source>
        <translation>사용</translation>
    </message>
    <message id="setting.basic.LED_notuse">
        <source>setting.basic.LED_notuse</source>
        <translation>사용 안 함</translation>
    </message>
    <message id="setting.basic.car_number_input">
        <source>setting.basic.car_number_input</source>
        <translation>차량 번호</translation>
    </message>
    <message id="setting.basic.car_number_rule">
        <source>setting.basic.car_number_rule</source>
        <translation>영문자 A–Z와 숫자 0–9만, 최대 8자.</translation>
    </message>
    <message id="setting.basic.car_number_refused_fmt">
        <source>setting.basic.car_number_refused_fmt</source>
        <translation>입력되지 않음: %1. 카메라는 영문자 A–Z와 숫자 0–9만 최대 8자까지 표시합니다.</translation>
    </message>
    <message id="setting.basic.cutoff_voltage_setting">
        <source>setting.basic.cutoff_voltage_setting</source>
        <translation>주차 전원 차단 설정</translation>
    </message>
    <message id="setting.basic.set_voltage">
        <source>setting.basic.set_voltage</source>
        <translation>차단 전압</translation>
    </message>
    <message id="setting.basic.set_timer">
        <source>setting.basic.set_timer</source>
        <translation>차단 타이머</translation>
    </message>
    <message id="setting.basic.power_guide">
        <source>setting.basic.power_guide</source>
        <translation>설정한 전압이나 시간에 먼저 도달하면 주차 녹화를 멈춥니다.</translation>
    </message>
    <message id="setting.basic.cable_voltage_loss">
        <source>setting.basic.cable_voltage_loss</source>
        <translation>케이블 전압 손실 보정</translation>
    </message>
    <message id="setting.video.front_setting">
        <source>setting.video.front_setting</source>
        <translation>전방 카메라</translation>
    </message>
    <message id="setting.video.rear_setting">
        <source>setting.video.rear_setting</source>
        <translation>후방 카메라</translation>
    </message>
    <message id="setting.motion.sensitivity">
        <source>setting.motion.sensitivity</source>
        <translation>동작 감지 감도</translation>
    </message>
    <message id="setting.aux.front_sensitivity">
        <source>setting.aux.front_sensitivity</source>
        <translation>전방</translation>
    </message>
    <message id="setting.aux.rear_sensitivity">
        <source>setting.aux.rear_sensitivity</source>
        <translation>후방</translation>
    </message>
    <message id="setting.gps.weekly_alarm">
        <source>setting.gps.weekly_alarm</source>
        <translation>운행 제한 요일 알림</translation>
    </message>
    <message id="setting.gps.speed_display">
        <source>setting.gps.speed_display</source>
        <translation>속도 단위</translation>
    </message>
    <message id="setting.gps.timezone_setting">
        <source>setting.gps.timezone_setting</source>
        <translation>시간대</translation>
    </message>
    <message id="setting.gps.osd_speed_display">
        <source>setting.gps.osd_speed_display</source>
        <translation>영상에 속도 표시</translation>
    </message>
    <message id="setting.gps.gps_on_parking_mode">
        <source>setting.gps.gps_on_parking_mode</source>
        <translation>주차 모드 GPS</translation>
    </message>
    <message id="setting.gps.gps_guide1">
        <source>setting.gps.gps_guide1</source>
        <translation>GPS로 카메라 시간이 맞춰지고 위치와 속도가 기록됩니다.</translation>
    </message>
    <message id="setting.gps.gps_speed_guide1">
        <source>setting.gps.gps_speed_guide1</source>
        <translation>속도 단위는 ADAS 경고 속도에도 적용됩니다.</translation>
    </message>
    <message id="setting.gps.gps_time_guide1">
        <source>setting.gps.gps_time_guide1</source>
        <translation>운행 지역의 시간대를 선택하세요.</translation>
    </message>
    <message id="setting.gps.gps_guide2">
        <source>setting.gps.gps_guide2</source>
        <translation>주차 모드에서 GPS를 끄면 전력이 절약됩니다.</translation>
    </message>
    <message id="setting.aux.sdcard_capacity">
        <source>setting.aux.sdcard_capacity</source>
        <translation>메모리 할당</translation>
    </message>
    <message id="setting.aux.always">
        <source>setting.aux.always</source>
        <translation>상시</translation>
    </message>
    <message id="setting.aux.motion">
        <source>setting.aux.motion</source>
        <translation>모션</translation>
    </message>
    <message id="setting.aux.event">
        <source>setting.aux.event</source>
        <translation>이벤트</translation>
    </message>
    <message id="setting.aux.auto_format_alarm">
        <source>setting.aux.auto_format_alarm</source>
        <translation>포맷 알림</translation>
    </message>
    <message id="setting.aux.auto_format_notuse">
        <source>setting.aux.auto_format_notuse</source>
        <translation>사용 안 함</translation>
    </message>
    <message id="setting.aux.auto_format_4week">
        <source>setting.aux.auto_format_4week</source>
        <translation>4주</translation>
    </message>
    <message id="setting.aux.auto_format_8week">
        <source>setting.aux.auto_format_8week</source>
        <translation>8주</translation>
    </message>
    <message id="setting.aux.auto_format_16week">
        <source>setting.aux.auto_format_16week</source>
        <translation>16주</translation>
    </message>
    <message id="setting.aux.auto_format_32week">
        <source>setting.aux.auto_format_32week</source>
        <translation>32주</translation>
    </message>
    <message id="setting.aux.wifi_start">
        <source>setting.aux.wifi_start</source>
        <translation>시작 시 Wi-Fi</translation>
    </message>
    <message id="setting.aux.wifi_start_off">
        <source>setting.aux.wifi_start_off</source>
        <translation>끔</translation>
    </message>
    <message id="setting.aux.wifi_start_on">
        <source>setting.aux.wifi_start_on</source>
        <translation>켬</translation>
    </message>
    <message id="setting.aux.show_password">
        <source>setting.aux.show_password</source>
        <translation>표시</translation>
    </message>
    <message id="setting.aux.wifi_password">
        <source>setting.aux.wifi_password</source>
        <translation>비밀번호</translation>
    </message>
    <message id="setting.aux.wifi_channel">
        <source>setting.aux.wifi_channel</source>
        <translation>채널</translation>
    </message>
    <message id="setting.aux.country_ac_power_setting">
        <source>setting.aux.country_ac_power_setting</source>
        <translation>전원 주파수</translation>
    </message>
    <message id="setting.aux.ssid_length">
        <source>setting.aux.ssid_length</source>
        <translation>SSID는 5자 이상이어야 합니다.</translation>
    </message>
    <message id="setting.aux.ssid_invalid">
        <source>setting.aux.ssid_invalid</source>
        <translation>SSID에 사용할 수 없는 문자가 있습니다.</translation>
    </message>
    <message id="setting.aux.password_length">
        <source>setting.aux.password_length</source>
        <translation>비밀번호는 8자 이상이어야 합니다.</translation>
    </message>
    <message id="setting.aux.password_invalid">
        <source>setting.aux.password_invalid</source>
        <translation>비밀번호에 사용할 수 없는 문자가 있습니다.</translation>
    </message>
    <message id="setting.aux.mic_volume">
        <source>setting.aux.mic_volume</source>
        <translation>마이크</translation>
    </message>
    <message id="setting.aux.speaker_volume">
        <source>setting.aux.speaker_volume</source>
        <translation>스피커</translation>
    </message>
    <message id="setting.aux.volume_low">
        <source>setting.aux.volume_low</source>
        <translation>작게</translation>
    </message>
    <message id="setting.aux.volume_up">
        <source>setting.aux.volume_up</source>
        <translation>크게</translation>
    </message>
    <message id="setting.aux.enable_hourly_alarm">
        <source>setting.aux.enable_hourly_alarm</source>
        <translation>정시 알림 사용</translation>
    </message>
    <message id="setting.aux.voice_guidance_lang_setting">
        <source>setting.aux.voice_guidance_lang_setting</source>
        <translation>음성 안내 언어</translation>
    </message>
    <message id="Korean">
        <source>Korean</source>
        <translation>한국어</translation>
    </message>
    <message id="English">
        <source>English</source>
        <translation>영어</translation>
    </message>
    <message id="Japanese">
        <source>Japanese</source>
        <translation>일본어</translation>
    </message>
    <message id="Chinese">
        <source>Chinese</source>
        <translation>중국어</translation>
    </message>
    <message id="Cantonese">
        <source>Cantonese</source>
        <translation>광둥어</translation>
    </message>
    <message id="Malaysia">
        <source>Malaysia</source>
        <translation>말레이어</translation>
    </message>
    <message id="BahasaIndonesia">
        <source>BahasaIndonesia</source>
        <translation>인도네시아어</translation>
    </message>
    <message id="Thai">
        <source>Thai</source>
        <translation>태국어</translation>
    </message>
    <message id="Vietnamese">
        <source>Vietnamese</source>
        <translation>베트남어</translation>
    </message>
    <message id="French">
        <source>French</source>
        <translation>프랑스어</translation>
    </message>
    <message id="Spanish.Europe">
        <source>Spanish.Europe</source>
        <translation>스페인어(유럽)</translation>
    </message>
    <message id="Arabic">
        <source>Arabic</source>
        <translation>아랍어</translation>
    </message>
    <message id="setting.adas.ldws_sensitivity">
        <source>setting.adas.ldws_sensitivity</source>
        <translation>차선 이탈 경고 감도</translation>
    </message>
    <message id="setting.adas.ldws_speed">
        <source>setting.adas.ldws_speed</source>
        <translation>차선 이탈 경고 속도</translation>
    </message>
    <message id="setting.adas.fcws_sensitivity">
        <source>setting.adas.fcws_sensitivity</source>
        <translation>전방 추돌 경고 감도</translation>
    </message>
    <message id="setting.adas.fcws_speed">
        <source>setting.adas.fcws_speed</source>
        <translation>전방 추돌 경고 속도</translation>
    </message>
    <message id="setting.format.allocation_unit_size">
        <source>setting.format.allocation_unit_size</source>
        <translation>할당 단위 크기</translation>
    </message>
    <message id="setting.format.filesystem">
        <source>setting.format.filesystem</source>
        <translation>파일 시스템</translation>
    </message>
    <message id="setting.format.format">
        <source>setting.format.format</source>
        <translation>포맷</translation>
    </message>
    <message id="setting.flashdata.warning">
        <source>setting.flashdata.warning</source>
        <translation>카드에서 주행 기록 파일을 찾을 수 없습니다.</translation>
    </message>
    <message id="setting.flashdata.not_record_file">
        <source>setting.flashdata.not_record_file</source>
        <translation>주행 기록 파일이 아닙니다.</translation>
    </message>
    <message id="setting.flashdata.map_title">
        <source>setting.flashdata.map_title</source>
        <translation>기록 위치</translation>
    </message>
    <message id="setting.obdata.index">
        <source>setting.obdata.index</source>
        <translation>번호</translation>
    </message>
    <message id="setting.obdata.seq">
        <source>setting.obdata.seq</source>
        <translation>순번</translation>
    </message>
    <message id="setting.obdata.date">
        <source>setting.obdata.date</source>
        <translation>날짜</translation>
    </message>
    <message id="setting.obdata.time">
        <source>setting.obdata.time</source>
        <translation>시간</translation>
    </message>
    <message id="setting.obdata.yoil">
        <source>setting.obdata.yoil</source>
        <translation>요일</translation>
    </message>
    <message id="setting.obdata.lat">
        <source>setting.obdata.lat</source>
        <translation>위도</translation>
    </message>
    <message id="setting.obdata.lon">
        <source>setting.obdata.lon</source>
        <translation>경도</translation>
    </message>
    <message id="setting.obdata.cur_speed">
        <source>setting.obdata.cur_speed</source>
        <translation>속도</translation>
    </message>
    <message id="setting.obdata.gps_speed">
        <source>setting.obdata.gps_speed</source>
        <translation>GPS 속도</translation>
    </message>
    <message id="setting.obdata.rpm">
        <source>setting.obdata.rpm</source>
        <translation>RPM</translation>
    </message>
    <message id="setting.obdata.driving_distance">
        <source>setting.obdata.driving_distance</source>
        <translation>주행 거리</translation>
    </message>
    <message id="setting.obdata.battery">
        <source>setting.obdata.battery</source>
        <translation>배터리</translation>
    </message>
    <message id="setting.obdata.acp">
        <source>setting.obdata.acp</source>
        <translation>가속 페달</translation>
    </message>
    <message id="setting.obdata.fbk">
        <source>setting.obdata.fbk</source>
        <translation>브레이크</translation>
    </message>
    <message id="setting.obdata.rll">
        <source>setting.obdata.rll</source>
        <translation>우측 신호</translation>
    </message>
    <message id="setting.obdata.lll">
        <source>setting.obdata.lll</source>
        <translation>좌측 신호</translation>
    </message>
    <message id="setting.obdata.swa">
        <source>setting.obdata.swa</source>
        <translation>조향각</translation>
    </message>
    <message id="setting.obdata.sbt">
        <source>setting.obdata.sbt</source>
        <translation>안전벨트</translation>
    </message>
    <message id="setting.obdata.gel">
        <source>setting.obdata.gel</source>
        <translation>연료</translation>
    </message>
    <message id="setting.obdata.gep">
        <source>setting.obdata.gep</source>
        <translation>기어</translation>
    </message>
    <message id="setting.obdata.sbk">
        <source>setting.obdata.sbk</source>
        <translation>주차 브레이크</translation>
    </message>
    <message id="setting.obdata.tpa">
        <source>setting.obdata.tpa</source>
        <translation>스로틀</translation>
    </message>
    <message id="setting.obdata.abt">
        <source>setting.obdata.abt</source>
        <translation>온도</translation>
    </message>
    <message id="setting.flashdata.index">
        <source>setting.flashdata.index</source>
        <translation>번호</translation>
    </message>
    <message id="setting.flashdata.seq">
        <source>setting.flashdata.seq</source>
        <translation>순번</translation>
    </message>
    <message id="setting.flashdata.date">
        <source>setting.flashdata.date</source>
        <translation>날짜</translation>
    </message>
    <message id="setting.flashdata.time">
        <source>setting.flashdata.time</source>
        <translation>시간</translation>
    </message>
    <message id="setting.flashdata.yoil">
        <source>setting.flashdata.yoil</source>
        <translation>요일</translation>
    </message>
    <message id="setting.flashdata.lat">
        <source>setting.flashdata.lat</source>
        <translation>위도</translation>
    </message>
    <message id="setting.flashdata.lon">
        <source>setting.flashdata.lon</source>
        <translation>경도</translation>
    </message>
    <message id="setting.flashdata.driving_distance">
        <source>setting.flashdata.driving_distance</source>
        <translation>주행 거리</translation>
    </message>
    <message id="setting.flashdata.cur_speed">
        <source>setting.flashdata.cur_speed</source>
        <translation>속도</translation>
    </message>
    <message id="setting.flashdata.max_speed">
        <source>setting.flashdata.max_speed</source>
        <translation>최고 속도</translation>
    </message>
    <message id="setting.flashdata.value">
        <source>setting.flashdata.value</source>
        <translation>GPS</translation>
    </message>
    <message id="setting.flashdata.battery">
        <source>setting.flashdata.battery</source>
        <translation>배터리</translation>
    </message>
    <message id="setting.disk_utility">
        <source>setting.disk_utility</source>
        <translation>디스크 유틸리티…</translation>
    </message>
    <message id="msg.no_disk_utility">
        <source>msg.no_disk_utility</source>
        <translation>디스크 도구가 설치되어 있지 않습니다. &quot;GNOME 디스크&quot; 또는 &quot;KDE 파티션 관리자&quot;를 설치하세요.</translation>
    </message>
    <message id="menu.open_settings_file">
        <source>menu.open_settings_file</source>
        <translation>설정 파일 열기…</translation>
    </message>
    <message id="msg.not_setting_file">
        <source>msg.not_setting_file</source>
        <translation>이 파일은 카메라 설정 파일(config.bin)이 아닙니다.</translation>
    </message>
    <message id="menu.export_track">
        <source>menu.export_track</source>
        <translation>경로 내보내기…</translation>
    </message>
    <message id="menu.clip_start">
        <source>menu.clip_start</source>
        <translation>클립 시작 표시</translation>
    </message>
    <message id="menu.clip_end">
        <source>menu.clip_end</source>
        <translation>클립 끝 표시</translation>
    </message>
    <message id="menu.clip_clear">
        <source>menu.clip_clear</source>
        <translation>클립 표시 지우기</translation>
    </message>
    <message id="menu.export_clip">
        <source>menu.export_clip</source>
        <translation>클립 내보내기…</translation>
    </message>
    <message id="menu.clip_around_impact">
        <source>menu.clip_around_impact</source>
        <translation>충격 전후 클립</translation>
    </message>
    <message id="menu.export_video">
        <source>menu.export_video</source>
        <translation>동영상 내보내기…</translation>
    </message>
    <message id="msg.clip_nothing">
        <source>msg.clip_nothing</source>
        <translation>먼저 녹화 파일을 재생하거나 클립을 표시하세요.</translation>
    </message>
    <message id="msg.clip_no_impact">
        <source>msg.clip_no_impact</source>
        <translation>재생 중인 녹화의 주행에는 충격이 없습니다.</translation>
    </message>
    <message id="dialog.export_track">
        <source>dialog.export_track</source>
        <translation>경로 내보내기</translation>
    </message>
    <message id="export.track_question">
        <source>export.track_question</source>
        <translation>주행 전체(%1개 영상)의 경로를 내보낼까요, 이 영상의 경로만 내보낼까요?</translation>
    </message>
    <message id="export.whole_drive">
        <source>export.whole_drive</source>
        <translation>주행 전체</translation>
    </message>
    <message id="export.this_recording">
        <source>export.this_recording</source>
        <translation>이 영상만</translation>
    </message>
    <message id="msg.track_exported">
        <source>msg.track_exported</source>
        <translation>경로를 %1에 저장했습니다.</translation>
    </message>
    <message id="msg.export_track_failed">
        <source>msg.export_track_failed</source>
        <translation>경로 파일을 쓸 수 없습니다.</translation>
    </message>
    <message id="msg.export_track_none">
        <source>msg.export_track_none</source>
        <translation>먼저 영상을 재생하세요. 그 영상의 경로를 내보냅니다.</translation>
    </message>
    <message id="msg.export_track_busy">
        <source>msg.export_track_busy</source>
        <translation>아직 경로를 저장하는 중입니다. 끝난 뒤 다시 시도하세요.</translation>
    </message>
    <message id="msg.export_track_name">
        <source>msg.export_track_name</source>
        <translation>%1은(는) GPX 또는 KML 파일 이름이 아닙니다. .gpx 또는 .kml로 끝나는 이름을 고르세요.</translation>
    </message>
    <message id="msg.export_track_over_recording">
        <source>msg.export_track_over_recording</source>
        <translation>%1은(는) 영상 파일입니다. 경로 파일에 다른 이름을 고르세요.</translation>
    </message>
    <message id="msg.export_track_not_file">
        <source>msg.export_track_not_file</source>
        <translation>%1은(는) 일반 파일이 아니어서 경로 파일로 바꿀 수 없습니다.</translation>
    </message>
    <message id="msg.export_track_no_fix">
        <source>msg.export_track_no_fix</source>
        <translation>GPS 위치가 있는 영상이 없습니다. 아무것도 저장하지 않았습니다.</translation>
    </message>
    <message id="filelist.damaged">
        <source>filelist.damaged</source>
        <translation>손상됨: 녹화가 정상적으로 종료되지 않았습니다</translation>
    </message>
    <message id="filelist.play_repaired">
        <source>filelist.play_repaired</source>
        <translation>복구된 사본 재생</translation>
    </message>
    <message id="repair.ask">
        <source>repair.ask</source>
        <translation>이 녹화는 정상적으로 종료되지 않았습니다. 사본을 복구할까요?</translation>
    </message>
    <message id="repair.repair">
        <source>repair.repair</source>
        <translation>사본 복구…</translation>
    </message>
    <message id="repair.folder">
        <source>repair.folder</source>
        <translation>복구된 사본을 저장할 위치</translation>
    </message>
    <message id="repair.progress">
        <source>repair.progress</source>
        <translation>%1 복구 중…</translation>
    </message>
    <message id="repair.done">
        <source>repair.done</source>
        <translation>복구된 사본을 저장했습니다: 프레임 %2개 중 %1개, %3초.</translation>
    </message>
    <message id="repair.failed">
        <source>repair.failed</source>
        <translation>녹화를 복구할 수 없습니다: %1</translation>
    </message>
    <message id="filelist.impact">
        <source>filelist.impact</source>
        <translation>충격 있음</translation>
    </message>
    <message id="drive.summary">
        <source>drive.summary</source>
        <translation>주행 %1 – %2 · %3 · %4 km</translation>
    </message>
    <message id="card.inserted">
        <source>card.inserted</source>
        <translation>카메라 카드 "%1"이(가) 연결되었습니다.</translation>
    </message>
    <message id="card.open">
        <source>card.open</source>
        <translation>열기</translation>
    </message>
    <message id="card.dismiss">
        <source>card.dismiss</source>
        <translation>닫기</translation>
    </message>
    <message id="msg.card_removed">
        <source>msg.card_removed</source>
        <translation>열려 있던 폴더의 카드가 제거되어 재생을 멈췄습니다.</translation>
    </message>
    <message id="map.no_position">
        <source>map.no_position</source>
        <translation>이 녹화에는 위치 정보가 없습니다</translation>
    </message>
    <message id="clip.choose_folder">
        <source>clip.choose_folder</source>
        <translation>클립을 저장할 폴더 선택</translation>
    </message>
    <message id="clip.refuse_card">
        <source>clip.refuse_card</source>
        <translation>클립을 카메라 카드에 저장할 수 없습니다. 카드는 증거이며 가득 차 있을 수 있습니다. 다른 디스크의 폴더를 선택하세요.</translation>
    </message>
    <message id="clip.refuse_inside">
        <source>clip.refuse_inside</source>
        <translation>열려 있는 녹화 폴더 안에는 클립을 저장할 수 없습니다. 다른 폴더를 선택하세요.</translation>
    </message>
    <message id="clip.exporting">
        <source>clip.exporting</source>
        <translation>클립을 %1에 내보내는 중…</translation>
    </message>
    <message id="clip.cancel">
        <source>clip.cancel</source>
        <translation>취소</translation>
    </message>
    <message id="clip.cancelling">
        <source>clip.cancelling</source>
        <translation>취소하는 중…</translation>
    </message>
    <message id="clip.done">
        <source>clip.done</source>
        <translation>클립을 %1에 저장했습니다 (동영상 파일 %2개와 clip.json).</translation>
    </message>
    <message id="clip.lead">
        <source>clip.lead</source>
        <translation>표시보다 %1초 앞, 이전 키프레임에서 시작합니다.</translation>
    </message>
    <message id="clip.failed">
        <source>clip.failed</source>
        <translation>클립을 내보내지 못했습니다. 아무것도 저장되지 않았습니다. %1</translation>
    </message>
    <message id="clip.cancelled">
        <source>clip.cancelled</source>
        <translation>내보내기가 취소되었습니다. 아무것도 저장되지 않았습니다.</translation>
    </message>
    <message id="compose.title">
        <source>compose.title</source>
        <translation>동영상 내보내기</translation>
    </message>
    <message id="compose.layout">
        <source>compose.layout</source>
        <translation>배치:</translation>
    </message>
    <message id="compose.layout.pip">
        <source>compose.layout.pip</source>
        <translation>후방 영상을 모서리에</translation>
    </message>
    <message id="compose.layout.side">
        <source>compose.layout.side</source>
        <translation>나란히</translation>
    </message>
    <message id="compose.layout.front">
        <source>compose.layout.front</source>
        <translation>전방 영상만</translation>
    </message>
    <message id="compose.corner">
        <source>compose.corner</source>
        <translation>모서리:</translation>
    </message>
    <message id="compose.corner.top_left">
        <source>compose.corner.top_left</source>
        <translation>왼쪽 위</translation>
    </message>
    <message id="compose.corner.top_right">
        <source>compose.corner.top_right</source>
        <translation>오른쪽 위</translation>
    </message>
    <message id="compose.corner.bottom_left">
        <source>compose.corner.bottom_left</source>
        <translation>왼쪽 아래</translation>
    </message>
    <message id="compose.corner.bottom_right">
        <source>compose.corner.bottom_right</source>
        <translation>오른쪽 아래</translation>
    </message>
    <message id="compose.size">
        <source>compose.size</source>
        <translation>크기:</translation>
    </message>
    <message id="compose.size.source">
        <source>compose.size.source</source>
        <translation>녹화 크기 그대로</translation>
    </message>
    <message id="compose.caption">
        <source>compose.caption</source>
        <translation>시간, 속도, G센서, 위치 자막</translation>
    </message>
    <message id="compose.file">
        <source>compose.file</source>
        <translation>저장 위치:</translation>
    </message>
    <message id="compose.choose">
        <source>compose.choose</source>
        <translation>선택…</translation>
    </message>
    <message id="compose.export">
        <source>compose.export</source>
        <translation>내보내기</translation>
    </message>
    <message id="compose.cancel">
        <source>compose.cancel</source>
        <translation>취소</translation>
    </message>
    <message id="compose.range">
        <source>compose.range</source>
        <translation>카메라 시계 기준 %1부터 %2까지 (%3)</translation>
    </message>
    <message id="compose.zone">
        <source>compose.zone</source>
        <translation>시간은 %1 기준으로 표시됩니다.</translation>
    </message>
    <message id="compose.working">
        <source>compose.working</source>
        <translation>동영상을 만드는 중…</translation>
    </message>
    <message id="compose.left">
        <source>compose.left</source>
        <translation>동영상을 만드는 중… 약 %1 남음</translation>
    </message>
    <message id="compose.cancelling">
        <source>compose.cancelling</source>
        <translation>중지하는 중…</translation>
    </message>
    <message id="compose.saved">
        <source>compose.saved</source>
        <translation>동영상을 %1(으)로 저장했습니다.</translation>
    </message>
    <message id="compose.failed">
        <source>compose.failed</source>
        <translation>동영상을 만들 수 없습니다: %1. 아무것도 저장하지 않았습니다.</translation>
    </message>
    <message id="compose.nothing">
        <source>compose.nothing</source>
        <translation>내보낼 동영상이 없습니다: %1.</translation>
    </message>
    <message id="compose.busy">
        <source>compose.busy</source>
        <translation>동영상을 만드는 중입니다. 끝날 때까지 기다리거나 취소하십시오.</translation>
    </message>
    <message id="compose.no_file">
        <source>compose.no_file</source>
        <translation>동영상을 저장할 파일 이름을 지정하십시오.</translation>
    </message>
    <message id="compose.exists">
        <source>compose.exists</source>
        <translation>%1 파일이 이미 있습니다. 바꾸려면 "선택…"으로 고르거나 다른 이름을 지정하십시오.</translation>
    </message>
    <message id="msg.format_not_backed_up">
        <source>msg.format_not_backed_up</source>
        <translation>이 카드의 녹화 %1개가 라이브러리에 없습니다.</translation>
    </message>
    <message id="archive.back_up_first">
        <source>archive.back_up_first</source>
        <translation>먼저 백업</translation>
    </message>
    <message id="archive.back_up_card">
        <source>archive.back_up_card</source>
        <translation>카드 백업…</translation>
    </message>
    <message id="archive.open_library">
        <source>archive.open_library</source>
        <translation>라이브러리 열기</translation>
    </message>
    <message id="archive.choose_library">
        <source>archive.choose_library</source>
        <translation>라이브러리 폴더 선택</translation>
    </message>
    <message id="archive.library_name">
        <source>archive.library_name</source>
        <translation>Torva 라이브러리</translation>
    </message>
    <message id="archive.backing_up">
        <source>archive.backing_up</source>
        <translation>%2개 중 %1개 백업 중…</translation>
    </message>
    <message id="archive.backup_done">
        <source>archive.backup_done</source>
        <translation>파일 %1개를 복사하고 확인했습니다. %2개는 이미 라이브러리에 있습니다.</translation>
    </message>
    <message id="archive.backup_incomplete">
        <source>archive.backup_incomplete</source>
        <translation>파일 %1개를 복사하지 못했습니다(확인된 파일은 보관됨):</translation>
    </message>
    <message id="archive.backup_cancelled">
        <source>archive.backup_cancelled</source>
        <translation>백업이 취소되었습니다. 확인된 파일은 라이브러리에 보관됩니다.</translation>
    </message>
    <message id="archive.backup_refused">
        <source>archive.backup_refused</source>
        <translation>백업을 시작할 수 없습니다: %1</translation>
    </message>
    <message id="archive.all_days">
        <source>archive.all_days</source>
        <translation>모든 날짜</translation>
    </message>
    <message id="archive.recordings_count">
        <source>archive.recordings_count</source>
        <translation>녹화 %1개</translation>
    </message>
    <message id="archive.from">
        <source>archive.from</source>
        <translation>시작</translation>
    </message>
    <message id="archive.to">
        <source>archive.to</source>
        <translation>끝</translation>
    </message>
    <message id="archive.impacts_only">
        <source>archive.impacts_only</source>
        <translation>충격만</translation>
    </message>
    <message id="archive.near">
        <source>archive.near</source>
        <translation>지나간 곳 (위도, 경도)</translation>
    </message>
    <message id="archive.radius">
        <source>archive.radius</source>
        <translation>반경</translation>
    </message>
    <message id="archive.search">
        <source>archive.search</source>
        <translation>검색</translation>
    </message>
    <message id="archive.no_drives_near">
        <source>archive.no_drives_near</source>
        <translation>그곳을 지나간 주행이 없습니다.</translation>
    </message>
    <message id="archive.bad_position">
        <source>archive.bad_position</source>
        <translation>위치를 위도, 경도(도)로 입력하세요 (37.5665, 126.9780).</translation>
    </message>
    <message id="archive.no_card">
        <source>archive.no_card</source>
        <translation>백업할 카드가 없습니다. 카드를 넣거나 카드의 녹화 파일 폴더를 여십시오.</translation>
    </message>
    <message id="archive.library_error">
        <source>archive.library_error</source>
        <translation>라이브러리를 열 수 없습니다: %1</translation>
    </message>
    <message id="archive.quit_while_backing_up">
        <source>archive.quit_while_backing_up</source>
        <translation>백업이 진행 중입니다. 끝난 뒤에 종료하시겠습니까, 아니면 지금 취소하고 종료하시겠습니까? 취소된 백업도 지금까지 확인된 파일은 모두 보존합니다.</translation>
    </message>
    <message id="archive.quit_when_done">
        <source>archive.quit_when_done</source>
        <translation>끝나면 종료</translation>
    </message>
    <message id="archive.cancel_and_quit">
        <source>archive.cancel_and_quit</source>
        <translation>백업 취소 후 종료</translation>
    </message>
    <message id="archive.stay">
        <source>archive.stay</source>
        <translation>계속 사용</translation>
    </message>
</context>
</TS>
